/*
 * Puts emulated keyboards behind the C library and libudev calls that hidapi makes, so its code
 * runs unchanged without a device. PlugIn adds a node to a shared table and wakes the monitors;
 * enumeration then lists it and open gives out one end of a socket pair. Output reports arrive at
 * the other end and go to the emulator, input reports go back the same way, and feature reports
 * are answered inside ioctl. Calls on other paths and descriptors go on to the C library. One
 * recursive mutex guards the table.
 */
#include "FakeHidraw.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// One open of a node. The entry stays after a hang-up, until the descriptor is closed or the table
// is destroyed.
struct OpenEnd {
    int ours = -1; // our side of the pair; hidapi holds the other
    std::unique_ptr<QSocketNotifier> notifier;
};

struct Node {
    KeyboardEmulator* emulator = nullptr;
    std::string devnode;
    std::string syspath;
    // Cleared by Unplug. The node itself stays in the table, so plugging the same emulator in
    // again brings back the same paths.
    bool present = false;
    std::map<int, OpenEnd> ends; // by hidapi's descriptor
};

struct Table {
    // Recursive because calls nest: PlugIn holds it while QFile opens and closes a file, which can
    // come back through the open and close defined below.
    std::recursive_mutex mutex;
    // Held by pointer so that a Node keeps its address when the vector grows; the notifiers and
    // input sinks capture that address.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<int> monitorWriters;
    FakeHidrawTable* owner = nullptr;
};

Table& TheTable()
{
    // Built on first use, since open or close can be called by other start-up code before main.
    static Table table;
    return table;
}

template <typename Fn> Fn Real(const char* name)
{
    // RTLD_NEXT skips the definitions in this program and finds the C library's. Calling close or
    // open by name would end up here again.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

// Finds the node that gave out this descriptor, or null for a foreign one. Our own ends are not
// keys of the map and are not found. The caller must hold the mutex.
Node* NodeByFd(int fd)
{
    for (auto& node : TheTable().nodes)
        if (node->ends.count(fd))
            return node.get();
    return nullptr;
}

Node* NodeByPath(const char* path, bool sysfs)
{
    for (auto& node : TheTable().nodes)
        if ((sysfs ? node->syspath : node->devnode) == path)
            return node.get();
    return nullptr;
}

void TellMonitors()
{
    for (int writer : TheTable().monitorWriters) {
        const char byte = 1;
        // A pipe too full to take the byte already wakes its monitor.
        [[maybe_unused]] const ssize_t written = ::write(writer, &byte, 1);
    }
}

// Output reports hidapi wrote reach the emulator on the GUI thread.
void ForwardOutput(Node* node, int ours)
{
    uint8_t buffer[4096];
    // One receive takes exactly one report because the socket keeps message boundaries. It does
    // not wait, so a wake-up with nothing to read cannot block the event loop.
    const ssize_t n = ::recv(ours, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0 && node->emulator)
        node->emulator->WriteOutputReport(buffer, size_t(n));
}

// Input reports as a hidraw node gives them: report id first.
void DeliverInput(Node* node, const QByteArray& report)
{
    // Each open descriptor gets its own copy. A reader whose queue is full loses the report
    // instead of blocking the sender, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    for (auto& [fd, end] : node->ends)
        (void)::send(end.ours, report.constData(), size_t(report.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
}

int OpenFakeNode(Node* node)
{
    if (!node->present) {
        errno = ENOENT;
        return -1;
    }
    int pair[2];
    // SOCK_SEQPACKET keeps each report a separate message, as a hidraw node does; a stream socket
    // could join two reports into one read.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    OpenEnd& end = node->ends[pair[0]];
    end.ours = pair[1];
    // The notifier belongs to the thread that calls open, so output reports arrive only while that
    // thread runs its event loop.
    end.notifier = std::make_unique<QSocketNotifier>(pair[1], QSocketNotifier::Read);
    const int ours = pair[1];
    QObject::connect(end.notifier.get(), &QSocketNotifier::activated, [node, ours] { ForwardOutput(node, ours); });
    return pair[0];
}

// Hangs up every open end of the node: hidapi's poll sees the hang-up.
void HangUp(Node* node)
{
    for (auto& [fd, end] : node->ends) {
        // The notifier must go first: a shut-down socket counts as readable from then on and would
        // wake it again and again.
        end.notifier.reset();
        ::shutdown(end.ours, SHUT_RDWR);
    }
}

// Forgets one open end and closes our side only; the other descriptor is left to its holder. The
// descriptor must be in the map, as the lookup is not checked.
void DropEnd(Node* node, int fd)
{
    auto it = node->ends.find(fd);
    it->second.notifier.reset();
    Real<int (*)(int)>("close")(it->second.ours);
    node->ends.erase(it);
}

int FeatureIoctl(Node* node, unsigned long request, void* argument)
{
    // After Unplug a descriptor can still be open, and its requests then fail as they would on a
    // device that has gone.
    if (!node->present || !node->emulator) {
        errno = ENODEV;
        return -1;
    }
    auto* bytes = static_cast<uint8_t*>(argument);
    // The buffer length is encoded in the request number itself: HIDIOCGFEATURE(65) gives 65 here.
    const size_t length = _IOC_SIZE(request);
    switch (_IOC_NR(request)) {
    case _IOC_NR(HIDIOCGRDESCSIZE):
        *static_cast<int*>(argument) = int(KeyboardEmulator::ReportDescriptor().size());
        return 0;
    case _IOC_NR(HIDIOCGRDESC): {
        auto* descriptor = static_cast<hidraw_report_descriptor*>(argument);
        const QByteArray d = KeyboardEmulator::ReportDescriptor();
        // The caller states how much it wants, normally the answer to HIDIOCGRDESCSIZE. A smaller
        // size is refused, not filled in part.
        if (descriptor->size < uint32_t(d.size())) {
            errno = EINVAL;
            return -1;
        }
        std::memcpy(descriptor->value, d.constData(), size_t(d.size()));
        return 0;
    }
    case 0x06: // set feature
        // Success answers the number of bytes, as hidraw does. On refusal the comma expression
        // sets errno and yields -1.
        return node->emulator->SetFeature(bytes, length) ? int(length) : (errno = EPIPE, -1);
    case 0x07: // get feature
        return node->emulator->GetFeature(bytes, length) ? int(length) : (errno = EPIPE, -1);
    default:
        errno = EINVAL;
        return -1;
    }
}

// Opens a fake node, or hands the call to the C library's own `realName`.
int OpenFakeOrReal(const char* realName, const char* path, int flags, mode_t mode)
{
    {
        // The lock ends with this block, so a real open that blocks does not hold up the table.
        std::lock_guard lock(TheTable().mutex);
        if (Node* node = NodeByPath(path, false))
            return OpenFakeNode(node);
    }
    return Real<int (*)(const char*, int, ...)>(realName)(path, flags, mode);
}

} // namespace

// --- the C library calls a hidraw node goes through ---

extern "C" {

// The mode argument is there only when the flags create a file.
#define VX_MODE_ARGUMENT(flags, mode)           \
    if ((flags) & (O_CREAT | O_TMPFILE)) {      \
        va_list args;                           \
        va_start(args, flags);                  \
        mode = va_arg(args, mode_t);            \
        va_end(args);                           \
    }

// The program's own definition is found before the C library's, so opens from the whole process
// pass through here, not just those of hidapi.
int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    VX_MODE_ARGUMENT(flags, mode)
    return OpenFakeOrReal("open", path, flags, mode);
}

// Code built with large file support calls this name in place of open, so both have to be covered.
int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    VX_MODE_ARGUMENT(flags, mode)
    return OpenFakeOrReal("open64", path, flags, mode);
}

int close(int fd)
{
    {
        // The entry is removed before the number is released below. The other way round, another
        // thread could get the same number for a new file and have it taken for a fake node.
        std::lock_guard lock(TheTable().mutex);
        if (Node* node = NodeByFd(fd))
            DropEnd(node, fd);
    }
    static const auto real = Real<int (*)(int)>("close");
    return real(fd);
}

int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    {
        std::lock_guard lock(TheTable().mutex);
        // The emulator answers on the calling thread and with the mutex held.
        if (Node* node = NodeByFd(fd))
            return FeatureIoctl(node, request, argument);
    }
    static const auto real = Real<int (*)(int, unsigned long, ...) noexcept>("ioctl");
    return real(fd, request, argument);
}

} // extern "C"

// --- udev: the device table and the monitor ---

struct udev {
    int unused = 0;
};

// Entries are owned by the enumeration, so they and their names last until it is released.
struct udev_list_entry {
    std::string name;
    udev_list_entry* next = nullptr;
};

struct udev_enumerate {
    std::vector<std::unique_ptr<udev_list_entry>> entries;
};

// Stands for the hidraw device or for one of its parents; the kind decides which attributes it
// answers.
struct udev_device {
    enum class Kind { Raw, Hid, Usb, Interface } kind = Kind::Raw;
    std::string syspath;
    std::string devnode;
    std::string uevent, product, version;
    std::vector<std::unique_ptr<udev_device>> parents; // owned by the child, as in libudev
};

struct udev_monitor {
    // The read end is what hidapi polls; the write end is listed in monitorWriters.
    int fds[2] = {-1, -1};
};

extern "C" {

struct udev* udev_new(void) { return new udev; }
// There is no reference count here or in the other unref functions: the first call frees the
// object.
struct udev* udev_unref(struct udev* u)
{
    delete u;
    return nullptr;
}

struct udev_enumerate* udev_enumerate_new(struct udev*) { return new udev_enumerate; }
// Nothing needs filtering, because the table holds only hidraw nodes.
int udev_enumerate_add_match_subsystem(struct udev_enumerate*, const char*) { return 0; }
int udev_enumerate_scan_devices(struct udev_enumerate* e)
{
    std::lock_guard lock(TheTable().mutex);
    // Lists only fake nodes that are plugged in, so devices of the machine running the test do not
    // show up.
    for (auto& node : TheTable().nodes)
        if (node->present) {
            e->entries.push_back(std::make_unique<udev_list_entry>());
            e->entries.back()->name = node->syspath;
        }
    // Linked once all entries exist. Writing i + 1 < size keeps the loop from running on an empty
    // list, where size - 1 would wrap around.
    for (size_t i = 0; i + 1 < e->entries.size(); ++i)
        e->entries[i]->next = e->entries[i + 1].get();
    return 0;
}
struct udev_list_entry* udev_enumerate_get_list_entry(struct udev_enumerate* e)
{
    return e->entries.empty() ? nullptr : e->entries.front().get();
}
struct udev_enumerate* udev_enumerate_unref(struct udev_enumerate* e)
{
    delete e;
    return nullptr;
}
struct udev_list_entry* udev_list_entry_get_next(struct udev_list_entry* entry) { return entry->next; }
const char* udev_list_entry_get_name(struct udev_list_entry* entry) { return entry->name.c_str(); }

struct udev_device* udev_device_new_from_syspath(struct udev*, const char* syspath)
{
    std::lock_guard lock(TheTable().mutex);
    Node* node = NodeByPath(syspath, true);
    // The node can be unplugged between the scan and this call, which then answers null.
    if (!node || !node->present || !node->emulator)
        return nullptr;
    auto* raw = new udev_device;
    raw->syspath = node->syspath;
    raw->devnode = node->devnode;
    const HidAttributes a = node->emulator->Attributes();
    // The ids are padded to eight hex digits, so 0x1234 becomes 00001234; bus 0003 is USB. The
    // product string goes in last, so a percent sign in it is not taken for a placeholder.
    raw->uevent = QStringLiteral("DRIVER=hid-generic\nHID_ID=0003:%1:%2\nHID_NAME=%3\nHID_PHYS=usb-fake/input1\nHID_UNIQ=\n")
                      .arg(a.vendorId, 8, 16, QLatin1Char('0'))
                      .arg(a.productId, 8, 16, QLatin1Char('0'))
                      .arg(node->emulator->ProductString())
                      .toStdString();
    raw->product = node->emulator->ProductString().toStdString();
    // Hex digits without a prefix, as in the sysfs attribute: 0x0110 becomes "110".
    raw->version = QString::number(a.versionNumber, 16).toStdString();
    return raw;
}
const char* udev_device_get_syspath(struct udev_device* d) { return d->syspath.c_str(); }
const char* udev_device_get_devnode(struct udev_device* d) { return d->devnode.empty() ? nullptr : d->devnode.c_str(); }
struct udev_device* udev_device_get_parent_with_subsystem_devtype(struct udev_device* d, const char* subsystem,
                                                                  const char* devtype)
{
    udev_device::Kind kind;
    if (std::strcmp(subsystem, "hid") == 0)
        kind = udev_device::Kind::Hid;
    else if (std::strcmp(subsystem, "usb") == 0 && devtype && std::strcmp(devtype, "usb_device") == 0)
        kind = udev_device::Kind::Usb;
    else if (std::strcmp(subsystem, "usb") == 0 && devtype && std::strcmp(devtype, "usb_interface") == 0)
        kind = udev_device::Kind::Interface;
    else
        return nullptr;
    // Each call makes a new parent with copies of the attributes. The child owns it, so the
    // pointer lasts until the child is released and must not be released itself.
    auto parent = std::make_unique<udev_device>();
    parent->kind = kind;
    parent->uevent = d->uevent;
    parent->product = d->product;
    parent->version = d->version;
    d->parents.push_back(std::move(parent));
    return d->parents.back().get();
}
const char* udev_device_get_sysattr_value(struct udev_device* d, const char* attribute)
{
    const std::string name = attribute;
    // Null means the attribute does not exist on this kind of device. Strings point into the
    // device and last only as long as it does.
    switch (d->kind) {
    case udev_device::Kind::Hid: return name == "uevent" ? d->uevent.c_str() : nullptr;
    case udev_device::Kind::Usb:
        if (name == "manufacturer")
            return "";
        if (name == "product")
            return d->product.c_str();
        return name == "bcdDevice" ? d->version.c_str() : nullptr;
    case udev_device::Kind::Interface: return name == "bInterfaceNumber" ? "01" : nullptr;
    default: return nullptr;
    }
}
struct udev_device* udev_device_unref(struct udev_device* d)
{
    delete d;
    return nullptr;
}

struct udev_monitor* udev_monitor_new_from_netlink(struct udev*, const char*)
{
    auto* monitor = new udev_monitor;
    // Neither end blocks: TellMonitors can write to a full pipe without waiting, and a receive
    // with no event returns at once.
    if (::pipe2(monitor->fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        delete monitor;
        return nullptr;
    }
    std::lock_guard lock(TheTable().mutex);
    TheTable().monitorWriters.push_back(monitor->fds[1]);
    return monitor;
}
int udev_monitor_filter_add_match_subsystem_devtype(struct udev_monitor*, const char*, const char*) { return 0; }
int udev_monitor_enable_receiving(struct udev_monitor*) { return 0; }
int udev_monitor_get_fd(struct udev_monitor* monitor) { return monitor->fds[0]; }
struct udev_device* udev_monitor_receive_device(struct udev_monitor* monitor)
{
    char byte;
    if (::read(monitor->fds[0], &byte, 1) != 1)
        return nullptr;
    // The device carries no path or node. It only tells the reader that something changed, and
    // what is there now has to be found by a new scan.
    return new udev_device;
}
struct udev_monitor* udev_monitor_unref(struct udev_monitor* monitor)
{
    if (!monitor)
        return nullptr;
    {
        std::lock_guard lock(TheTable().mutex);
        auto& writers = TheTable().monitorWriters;
        // Taken off the list before it is closed, so that TellMonitors cannot write to a number
        // already reused for something else.
        writers.erase(std::remove(writers.begin(), writers.end(), monitor->fds[1]), writers.end());
    }
    ::close(monitor->fds[0]);
    ::close(monitor->fds[1]);
    delete monitor;
    return nullptr;
}

} // extern "C"

// --- the table as the test sees it ---

FakeHidrawTable::FakeHidrawTable() { TheTable().owner = this; }

// Disconnects everything that holds a Node address, namely notifiers and input sinks, before the
// nodes are freed. The emulators must still exist at this point.
FakeHidrawTable::~FakeHidrawTable()
{
    std::lock_guard lock(TheTable().mutex);
    for (auto& node : TheTable().nodes) {
        HangUp(node.get());
        // DropEnd erases from the map, so the loop takes the first entry each time instead of
        // iterating.
        while (!node->ends.empty())
            DropEnd(node.get(), node->ends.begin()->first);
        if (node->emulator)
            node->emulator->SetInputSink(nullptr);
    }
    TheTable().nodes.clear();
    TheTable().owner = nullptr;
}

void FakeHidrawTable::PlugIn(KeyboardEmulator* emulator)
{
    std::lock_guard lock(TheTable().mutex);
    Node* node = nullptr;
    for (auto& existing : TheTable().nodes)
        if (existing->emulator == emulator)
            node = existing.get();
    if (!node) {
        // Nodes are not removed while the table lives, so the size is a free index: the first
        // emulator gets /dev/hidraw-fake0 and a folder ending in hidraw0.
        const int index = int(TheTable().nodes.size());
        TheTable().nodes.push_back(std::make_unique<Node>());
        node = TheTable().nodes.back().get();
        node->emulator = emulator;
        node->devnode = "/dev/hidraw-fake" + std::to_string(index);
        node->syspath = QFile::encodeName(sysfs_.path()).toStdString() + "/hidraw" + std::to_string(index);
        const QString folder = QString::fromStdString(node->syspath) + "/device";
        QDir().mkpath(folder);
        // The report descriptor is also written as a real file, for readers that go through the
        // sysfs path instead of ioctl.
        QFile descriptor(folder + "/report_descriptor");
        if (descriptor.open(QIODevice::WriteOnly))
            descriptor.write(KeyboardEmulator::ReportDescriptor());
    }
    // Set before the monitors are told, so that a scan started by the event finds the node.
    node->present = true;
    emulator->SetInputSink([node](const QByteArray& report) {
        // The sink runs later, whenever the emulator sends a report, and so has to take the lock
        // itself.
        std::lock_guard inner(TheTable().mutex);
        DeliverInput(node, report);
    });
    TellMonitors();
}

// Marks the node absent, hangs up its open ends and stops its input. A second call finds nothing
// present and only wakes the monitors.
void FakeHidrawTable::Unplug(KeyboardEmulator* emulator)
{
    std::lock_guard lock(TheTable().mutex);
    for (auto& node : TheTable().nodes)
        if (node->emulator == emulator && node->present) {
            node->present = false;
            HangUp(node.get());
            emulator->SetInputSink(nullptr);
        }
    TellMonitors();
}

// Counts descriptors not yet closed, including those hung up by Unplug: two opens and one close
// give 1.
int FakeHidrawTable::OpenCount(const KeyboardEmulator* emulator) const
{
    std::lock_guard lock(TheTable().mutex);
    int count = 0;
    for (auto& node : TheTable().nodes)
        if (node->emulator == emulator)
            count += int(node->ends.size());
    return count;
}
