/*
 * Moves profile data between the current device, a fixed-size block for the profile manager
 * dialog, and profile files. RunProfileManager copies names and program paths into the block, lets
 * the dialog edit them and copies them back through the pointers FillFrom kept, so a write back
 * relies on an earlier fill. Export and import share one path: clean the file name, ask the
 * devices in the table whether they accept it, then let the current device transfer its selected
 * profile.
 */
#include "app/ProfileExchange.h"
#include "app/FileDialog.h"
#include "skin/MainWindowAccess.h"
#include "dialogs/FormEdit.h"
#include "device/ClassDevice.h"
#include "device/DeviceTable.h"
#include "macro/MacroStore.h"
#include "util/ProcessState.h"
#include "util/Utf16Text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
constexpr int kMacroKind = 8;

// One spelling of a path, so that a device recognises its own files however
// the user wrote them ("..", ".", relative).
QString CleanPath(const QString& fileName)
{
    // An empty name stays empty, so that the callers can still recognise it and give up.
    return fileName.isEmpty() ? fileName : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

bool EveryDeviceAccepts(const QString& fileName)
{
    // Empty table slots are skipped; a single refusal rejects the name for the whole program, not
    // just for the current device.
    for (int i = 0; i < deviceMaxCount; ++i)
        if (deviceTable[i] && !deviceTable[i]->AcceptsFileName(fileName))
            return false;
    return true;
}

QString ProfileFilter(TClassDevice& device)
{
    // With the type name "Profile" and the extension ".abc" this gives "Profile (*.abc)", so the
    // extension must bring its own dot.
    return QStringLiteral("%1 (*%2)").arg(device.ProfileFileTypeName(), device.ProfileFileExtension());
}
} // namespace

static_assert(kExchangePathUnits == kExecutablePathUnits, "a program path fits the device's entry");

// --- profile manager ---

int TProfileExchange::RunProfileManager(int mode)
{
    TClassDevice* device = main_.CurrentDevice();
    if (!device)
        return -1;
    // A negative mode fills the block and writes it straight back; 1 or more skips the fill and
    // writes back the block as it stands.
    if (mode < 1)
        FillFrom(*device);
    // Leaving here comes before WriteBack, so a dialog that was not confirmed changes nothing in
    // the device.
    if (mode == 0 && FormEdit()->RunProfileManagerDialog(kProfileManagerSkin, &block_, QRect()) != 1)
        return -1;
    WriteBack();
    // The watcher sees the new programs at once, not only after the next save.
    main_.SetProfileSwitching(false);
    for (int j = 0; j < kExchangeProfiles; ++j)
        if (paths_[j])
            std::copy(std::begin(block_.paths[j]), std::end(block_.paths[j]), device->executablePaths[size_t(j)].begin());
    main_.SetProfileSwitching(true);
    main_.SelectProfile(block_.selected);
    return block_.selected;
}

void TProfileExchange::FillFrom(TClassDevice& device)
{
    // Clearing first makes the names and paths the device does not supply read as empty strings.
    std::memset(&block_, 0, sizeof block_);
    block_.selected = device.selectedProfile;
    for (int j = 0; j < kExchangeProfiles; ++j) {
        paths_[j] = nullptr;
        names_[j] = device.GetProfileName(j, paths_[j]);
        // The whole entry is copied, not just the text up to its terminator, so the device's
        // buffer must be at least as long as the block's.
        if (names_[j])
            std::memcpy(block_.names[j], names_[j], sizeof block_.names[j]);
        if (paths_[j])
            std::memcpy(block_.paths[j], paths_[j], sizeof block_.paths[j]);
    }
}

void TProfileExchange::WriteBack()
{
    for (int j = 0; j < kExchangeProfiles; ++j) {
        if (names_[j])
            std::memcpy(const_cast<char16_t*>(names_[j]), block_.names[j], sizeof block_.names[j]);
        if (paths_[j])
            std::memcpy(const_cast<char16_t*>(paths_[j]), block_.paths[j], sizeof block_.paths[j]);
    }
}

// --- export and import ---

bool TProfileExchange::ExportProfileTo(const QString& chosen)
{
    const QString fileName = CleanPath(chosen);
    TClassDevice* device = main_.CurrentDevice();
    if (!device || fileName.isEmpty() || !EveryDeviceAccepts(fileName))
        return false;
    return device->TransferProfileFile(false, device->selectedProfile, fileName);
}

bool TProfileExchange::ImportProfileFrom(const QString& chosen)
{
    const QString fileName = CleanPath(chosen);
    TClassDevice* device = main_.CurrentDevice();
    if (!device || fileName.isEmpty() || !EveryDeviceAccepts(fileName))
        return false;
    const int profile = device->selectedProfile;
    if (!device->TransferProfileFile(true, profile, fileName))
        return false;
    // Key numbers run upwards from 0 until the device has no record for one; that null is the
    // loop's only end.
    for (int key = 0;; ++key) {
        MacroRecord* record = device->GetAssignmentRecord(key, profile);
        if (!record)
            break;
        if (record->data.Kind() == kMacroKind)
            GetMacroStore().AdoptNamed(*record);
    }
    main_.SelectProfile(-1);
    return true;
}

void TProfileExchange::ExportClicked()
{
    TClassDevice* device = main_.CurrentDevice();
    if (!device)
        return;
    const char16_t* path = nullptr;
    const QString name = Utf16Text(device->GetProfileName(device->selectedProfile, path), kExchangeNameUnits - 1);
    const QString file = RunFileDialog(window_, true, configDir + name, ProfileFilter(*device),
                                       device->ProfileFileExtension().mid(1));
    if (!file.isEmpty())
        ExportProfileTo(file);
}

bool TProfileExchange::ImportClicked()
{
    TClassDevice* device = main_.CurrentDevice();
    if (!device)
        return false;
    const QString file =
        RunFileDialog(window_, false, configDir, ProfileFilter(*device), device->ProfileFileExtension().mid(1));
    return !file.isEmpty() && ImportProfileFrom(file);
}
