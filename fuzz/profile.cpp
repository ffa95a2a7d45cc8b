// Profile files, as imported by the user or found in the data folder. An
// input of a record's size gets a matching sum first, so the field checks and
// the code that takes an accepted profile are reached, not only the sum test.
#include "FuzzSupport.h"
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/KeyboardBlocks.h"
#include "keyboard/ProfileCheck.h"
#include "keyboard/ProfileFiles.h"
#include "util/ProcessState.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseScratchProgramFolders();
    static KeyboardProfiles profiles;
    const QByteArray bytes = fuzz::WithMendedSum<ProfileRecord>(fuzz::Bytes(data, size), [](ProfileRecord& r) { UpdateRecordSum(r); });
    const QString path = fuzz::WriteScratchFile(QStringLiteral("import.VX70LUM"), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                size_t(bytes.size()));
    const ProfileFileCheck check = CheckProfileFile(path);
    if (profiles.ImportProfile(0, path) != (check.refusal == FileRefusal::None))
        __builtin_trap();
    if (check.refusal != FileRefusal::None)
        return 0;
    ProfileRecord& record = profiles.records[0];
    if (!HasValidRecordSum(record) || !FirstBadProfileField(record).isEmpty())
        __builtin_trap();
    (void)record.profileName.Text();
    (void)GKeyActions(record);
    profiles.RefreshSums();
    for (SlotImage& image : record.slotImages) {
        (void)FindTemplate(image.data);
        (void)RepairSlotImage(image);
    }
    (void)kbd::IsForeignKeyboardContent(profiles.image, record);
    profiles.CopyProfileToKeyboardImage(record);
    if (kbd::DifferingBlocks(profiles.image, record) != 0)
        __builtin_trap();
    return 0;
}
