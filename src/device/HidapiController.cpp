/*
 * Finds hidraw devices through hidapi, reads their report descriptors and moves input reports to
 * the GUI thread. A udev event leads to Enumerate, which compares the paths now present with the
 * known objects, adds and marks devices, and then raises DeviceChange. The constructor does not
 * scan, so the first devices appear only once Enumerate runs. After a device is opened, its own
 * thread reads reports and passes them to PostInputReport; Close ends that thread before the
 * handle goes away.
 */
#include "device/HidapiController.h"
#include "device/ReportDescriptor.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <hidapi/hidapi.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

// Debug lines only when asked for (QT_LOGGING_RULES="vx70lum.*.debug=true").
Q_LOGGING_CATEGORY(lcHid, "vx70lum.hid", QtInfoMsg)

namespace {

constexpr int kReadTimeoutMs = 100;
constexpr size_t kMaxInputReport = 4096;

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

// Asks for the descriptor size first, then for the bytes, and parses them. A failed step gives
// nullopt; accessDenied tells a refused open apart from the rest.
std::optional<ParsedDescriptor> ReadDescriptor(const QByteArray& path, bool& accessDenied)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    accessDenied = fd < 0 && IsPermissionError(errno);
    if (fd < 0)
        return std::nullopt;
    int size = 0;
    hidraw_report_descriptor descriptor{};
    std::optional<ParsedDescriptor> parsed;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        descriptor.size = static_cast<__u32>(size);
        if (ioctl(fd, HIDIOCGRDESC, &descriptor) == 0)
            parsed = ParseReportDescriptor(std::span<const uint8_t>(descriptor.value, descriptor.size));
    }
    ::close(fd);
    return parsed;
}

class HidapiDevice : public THidDevice {
public:
    HidapiDevice(THidController& controller, const hid_device_info& info)
        : controller_(controller)
        , path_(info.path)
        , product_(info.product_string ? QString::fromWCharArray(info.product_string) : QString())
        , descriptor_(ReadDescriptor(path_, accessDenied_))
    {
        attributes_ = {info.vendor_id, info.product_id, info.release_number};
    }
    // A std::thread that is still joinable ends the program when it is destroyed, so the reader
    // has to be joined first.
    ~HidapiDevice() override { HidapiDevice::Close(); }

    const QByteArray& Path() const { return path_; }

    HidAttributes Attributes() const override { return attributes_; }
    QString ProductString() const override { return product_; }
    bool AccessDenied() const override { return accessDenied_; }
    HidCaps Caps() const override { return descriptor_ ? descriptor_->caps : HidCaps{}; }
    bool ValueCaps(HidReportType type, std::vector<HidValueCap>& caps, size_t maxCount) const override
    {
        caps.clear();
        if (!descriptor_)
            return false;
        const auto& all = descriptor_->ValueCaps(type);
        caps.assign(all.begin(), all.begin() + std::min(all.size(), maxCount));
        return true;
    }

    bool Write(const uint8_t* buffer, size_t length, size_t& written) override
    {
        written = 0;
        if (!handle_)
            return false;
        const int n = hid_write(handle_, buffer, length);
        if (n < 0)
            return false;
        written = static_cast<size_t>(n);
        return true;
    }
    bool GetFeature(uint8_t* buffer, size_t length) override
    {
        return handle_ && hid_get_feature_report(handle_, buffer, length) >= 0;
    }
    bool SetFeature(const uint8_t* buffer, size_t length) override
    {
        return handle_ && hid_send_feature_report(handle_, buffer, length) >= 0;
    }

protected:
    bool Open() override
    {
        // Cleared so that an error left by an earlier call is not taken for a permission problem.
        errno = 0;
        handle_ = hid_open_path(path_.constData());
        if (!handle_) {
            accessDenied_ = IsPermissionError(errno);
            return false;
        }
        // An earlier Close left stop_ true, and the new loop would end at once. The previous
        // reader must already be joined, because assigning to a joinable std::thread terminates
        // the program.
        stop_ = false;
        reader_ = std::thread([this] { ReadLoop(); });
        return true;
    }
    void Close() override
    {
        // The reader uses handle_ without a lock, so the handle is closed only after the join. The
        // wait is normally about one read timeout, 100 ms, at most. This must not run on the
        // reader thread, which cannot join itself.
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
        if (handle_)
            hid_close(handle_);
        handle_ = nullptr;
    }

private:
    // Reads whole input reports and hands them to the GUI thread; touches
    // nothing else of the program.
    void ReadLoop()
    {
        std::vector<uint8_t> buffer(kMaxInputReport);
        const bool ids = descriptor_ && descriptor_->usesReportIds;
        while (!stop_) {
            const int n = hid_read_timeout(handle_, buffer.data(), buffer.size(), kReadTimeoutMs);
            if (n < 0)
                break; // device gone; the udev monitor reports the removal
            if (n == 0)
                continue;
            QByteArray report;
            // hidraw puts an id byte in front only when the descriptor uses ids. Otherwise a zero
            // byte fills the place, so 64 bytes read become a 65-byte report with id 0.
            if (!ids)
                report.append('\0');
            report.append(reinterpret_cast<const char*>(buffer.data()), n);
            controller_.PostInputReport(this, report);
        }
    }

    THidController& controller_;
    QByteArray path_;
    QString product_;
    bool accessDenied_ = false; // set before descriptor_ is read
    std::optional<ParsedDescriptor> descriptor_;
    HidAttributes attributes_;
    hid_device* handle_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_{false};
};

} // namespace

HidapiController::HidapiController(QObject* parent)
    : THidController(parent)
{
    hidapiReady_ = hid_init() == 0;
    udev_ = udev_new();
    // The "udev" source sends events after the udev rules have run, so access rights set by a rule
    // are in place when Enumerate opens the node.
    if (udev_)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) == 0
        && udev_monitor_enable_receiving(monitor_) == 0) {
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &HidapiController::OnUdevEvent);
    } else {
        qCWarning(lcHid) << "udev monitor unavailable: keyboard arrival and removal are not seen";
    }
}

HidapiController::~HidapiController()
{
    delete notifier_;
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
    // Devices close in the base destructor; hid_exit after that is not needed.
}

void HidapiController::OnUdevEvent()
{
    // The event is read only to empty the socket, which would otherwise keep the notifier firing;
    // its content is not used.
    if (udev_device* device = udev_monitor_receive_device(monitor_))
        udev_device_unref(device);
    Enumerate();
}

void HidapiController::Enumerate()
{
    std::vector<QByteArray> present;
    if (hidapiReady_) {
        hid_device_info* list = hid_enumerate(0, 0);
        for (hid_device_info* info = list; info; info = info->next) {
            present.emplace_back(info->path);
            bool known = false;
            for (THidDevice* device : Devices()) {
                auto* hidapi = static_cast<HidapiDevice*>(device);
                // An unplugged object that is still checked out does not count as known, so a
                // keyboard that returns on the same path gets a new object. Devices() is read
                // afresh for each entry, so a path listed twice is added once.
                if (hidapi->IsPluggedIn() && hidapi->Path() == info->path)
                    known = true;
            }
            if (!known)
                AddDevice(std::make_unique<HidapiDevice>(*this, *info));
        }
        hid_free_enumeration(list);
    }
    for (THidDevice* device : Devices()) {
        auto* hidapi = static_cast<HidapiDevice*>(device);
        if (hidapi->IsPluggedIn() && std::find(present.begin(), present.end(), hidapi->Path()) == present.end())
            MarkUnplugged(hidapi);
    }
    emit DeviceChange();
}
