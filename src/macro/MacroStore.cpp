/*
 * Keeps the macro library as one in-memory image that is read and written whole, guarded by a
 * checksum. Lookups and edits work on the slots below the count, and edits tell the list view, if
 * one is set, which row changed; the file stays as it was until Save. Import and export go through
 * the working record, the editor's copy of one macro. Adoption starts by loading the file again
 * and saves once it has added a macro.
 */
#include "macro/MacroStore.h"
#include "util/Checksum.h"
#include "util/FileIo.h"
#include "util/ProcessState.h"

#include <QDir>
#include <cstring>

const char kMacroLibraryFileName[] = "macro.qam";
const char kMacroFileExtension[] = ".macro";

// Sums the first 30002 bytes: the count and all 100 slots, so stale bytes after the count matter
// as well.
uint16_t MacroLibraryChecksum(const MacroLibraryImage& image)
{
    return Sum16(checksum::kMacroLibrary, &image, offsetof(MacroLibraryImage, checksum));
}

uint16_t MacroFileChecksum(const MacroRecord& record) { return Sum16(checksum::kMacroFile, &record, sizeof record); }

bool WriteMacroFile(const QString& path, const MacroRecord& record)
{
    MacroFileImage file;
    file.record = record;
    file.checksum = MacroFileChecksum(record);
    return WriteFileAtomic(path, &file, sizeof file);
}

std::optional<MacroRecord> ReadMacroFile(const QString& path, FileRefusal* why)
{
    MacroFileImage file;
    FileRefusal refusal = ReadFixedSizeFile(path, &file, sizeof file);
    // The checksum is compared only after a complete read; before that the buffer holds nothing
    // defined.
    if (refusal == FileRefusal::None && file.checksum != MacroFileChecksum(file.record))
        refusal = FileRefusal::Damaged;
    if (why)
        *why = refusal;
    if (refusal != FileRefusal::None)
        return std::nullopt;
    return file.record;
}

namespace {
// Copies bytes [offset, offset + length) of one record into another.
void CopyBytes(MacroRecord& to, const MacroRecord& from, size_t offset, size_t length)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&to) + offset, reinterpret_cast<const uint8_t*>(&from) + offset, length);
}
} // namespace

MacroStore::MacroStore()
    : workingRecord(DefaultMacroRecord())
{
    std::memset(&image_, 0, sizeof image_);
}

QString MacroStore::LibraryPath() { return configDir + kMacroLibraryFileName; }

std::optional<MacroLibraryImage> ParseMacroLibrary(const QByteArray& bytes)
{
    MacroLibraryImage library;
    if (size_t(bytes.size()) != sizeof library)
        return std::nullopt;
    std::memcpy(&library, bytes.constData(), sizeof library);
    // The count is checked because Count() bounds the loops over records.
    if (library.count > kMaxMacros || library.checksum != MacroLibraryChecksum(library))
        return std::nullopt;
    return library;
}

// Replaces the whole image, so slot changes that were not saved are gone afterwards. The working
// record is not touched.
void MacroStore::Load(bool showInList)
{
    const auto bytes = ReadWholeFile(LibraryPath(), kMacroLibraryFileSize);
    if (const auto library = bytes ? ParseMacroLibrary(*bytes) : std::nullopt) {
        image_ = *library;
    } else {
        KeepDamagedCopy(LibraryPath()); // nothing when it was missing
        std::memset(&image_, 0, sizeof image_);
        Save();
    }
    if (showInList && view_) {
        QStringList names;
        for (int i = 0; i < Count(); ++i)
            names << NameAt(i);
        view_->SetMacroNames(names);
    }
}

bool MacroStore::Save()
{
    if (!QDir().mkpath(configDir)) {
        NoteDataFileWriteFailed();
        return false;
    }
    // Edits to slots leave the stored checksum outdated, so it is computed here, just before the
    // write.
    image_.checksum = MacroLibraryChecksum(image_);
    if (WriteFileAtomic(LibraryPath(), &image_, sizeof image_))
        return true;
    NoteDataFileWriteFailed();
    return false;
}

// An empty name matches the first unnamed slot; the import uses this to find a slot to fill.
int MacroStore::FindByName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (image_.records[i].name.Equals(name))
            return i;
    return -1;
}

int MacroStore::FindByEvents(const AssignmentData& data, int start) const
{
    for (int i = start < 0 ? 0 : start; i < Count(); ++i)
        if (SameEvents(image_.records[i].data, data))
            return i;
    return -1;
}

int MacroStore::Append(const MacroRecord& record)
{
    if (IsFull())
        return -1;
    int index = image_.count++;
    image_.records[index] = record;
    if (view_)
        view_->AppendMacroName(NameAt(index));
    return index;
}

// Overwrites the working record with the defaults, so a caller that still needs its contents must
// copy it first.
int MacroStore::AddEmpty(const QString& name)
{
    if (IsFull())
        return -1;
    workingRecord = DefaultMacroRecord();
    if (!name.isEmpty())
        workingRecord.name.SetText(CutMacroName(name));
    return Append(workingRecord);
}

int MacroStore::AddWithData(const QString& name, const MacroRecord& record)
{
    MacroRecord added = DefaultMacroRecord();
    added.name.SetText(CutMacroName(name));
    // Only bytes 46..299 come from the given record; the editor settings stay at their defaults.
    CopyBytes(added, record, kMacroDevicePartOffset, sizeof(AssignmentData));
    return Append(added);
}

void MacroStore::ShowSlotName(int index)
{
    if (view_)
        view_->SetMacroName(index, NameAt(index));
}

bool MacroStore::StoreWorking(int index)
{
    if (index < 0 || index >= Count())
        return false;
    image_.records[index] = workingRecord;
    ShowSlotName(index);
    return true;
}

// Stores the whole working record, so other edits held in it reach the slot together with the
// name.
bool MacroStore::SetWorkingName(int index, const QString& name)
{
    if (name.isEmpty() || index < 0 || index >= Count())
        return false;
    workingRecord.name.SetText(CutMacroName(name));
    return StoreWorking(index);
}

bool MacroStore::Rename(int index, const QString& name, bool alsoWorking)
{
    if (index < 0 || index >= Count())
        return false;
    image_.records[index].name.SetText(CutMacroName(name));
    ShowSlotName(index);
    if (alsoWorking)
        workingRecord.name.SetText(CutMacroName(name));
    return true;
}

void MacroStore::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Later slots move down; the freed last slot keeps its stale bytes.
    std::memmove(&image_.records[index], &image_.records[index + 1],
                 sizeof(MacroRecord) * static_cast<size_t>(Count() - 1 - index));
    --image_.count;
    if (!view_)
        return;
    // Read before the row goes away, since removing it may change the view's selection. With 5
    // macros and row 4 selected, a deletion leaves 4, so row 3 is selected next.
    int selected = view_->SelectedMacro();
    view_->RemoveMacroName(index);
    if (Count() == 0)
        selected = -1;
    else if (selected >= Count())
        selected = Count() - 1;
    view_->SelectMacro(selected);
}

// The pattern goes straight to asprintf and must take exactly one int.
QString MacroStore::FreePatternName(const char* pattern, int first, int last) const
{
    for (int n = first; n <= last; ++n) {
        QString name = QString::asprintf(pattern, n);
        if (FindByName(name) < 0)
            return name;
    }
    return {};
}

void MacroStore::NameUnnamed(bool all)
{
    // Without a view nothing counts as selected, so a call with all false names nothing.
    int selected = view_ ? view_->SelectedMacro() : -1;
    for (int i = 0; i < Count(); ++i) {
        if (!all && i != selected)
            continue;
        if (!image_.records[i].name.IsEmpty())
            continue;
        // Each Rename takes its name at once, so the next search moves on to another number. While
        // one of at most 100 slots is unnamed, at most 99 of the 100 numbers can be taken.
        QString name = NewName();
        if (name.isEmpty())
            return;
        // The editor's copy of the selected macro follows, so the key that
        // takes the working record keeps the macro's name.
        Rename(i, name, i == selected);
    }
}

QString MacroStore::SuffixedName(const QString& stem, int number) const
{
    QString suffix = QStringLiteral("#") + QString::number(number);
    // The stem gives way to the suffix so that the number survives the cut to 15 units: a 15-unit
    // stem with number 12 keeps 12 units and gets "#12".
    return stem.left(kMacroNameUnits - suffix.size()) + suffix;
}

int MacroStore::ImportMacroFromFile(const QString& path, FileRefusal* why)
{
    if (why)
        *why = FileRefusal::None;
    if (IsFull())
        return -1;
    std::optional<MacroRecord> imported = ReadMacroFile(path, why);
    if (!imported)
        return -1;

    const QString stem = imported->name.Text();
    QString candidate = stem;
    const int macrosBefore = Count();
    for (int n = 1; !candidate.isEmpty() && FindByName(candidate) >= 0; ++n) {
        if (n >= macrosBefore)
            return -1;
        candidate = SuffixedName(stem, n);
    }

    // The editor settings in force stay; only name and device part come from the file.
    const MacroRecord editorBefore = workingRecord;
    // An unnamed slot is filled before a new one is added.
    int index = FindByName(QString());
    if (index < 0)
        index = AddEmpty(QString());
    if (index < 0)
        return -1;
    workingRecord = *imported;
    // Puts the editor's bytes 0..45 back over the imported header. These include the old name, so
    // the new name must be set after this copy.
    CopyBytes(workingRecord, editorBefore, 0, kMacroHeaderSize);
    workingRecord.name.SetText(CutMacroName(candidate));
    StoreWorking(index);

    // A file without a name leaves the slot unnamed until here, where it gets a "New-" number.
    NameUnnamed(true);
    if (view_) {
        view_->RebuildMacroMenu();
        view_->SelectMacro(index);
    }
    return index;
}

// Name and events are checked in the working record, because that is what the export writes, not
// the slot.
bool MacroStore::CanExport(int selectedIndex) const
{
    return selectedIndex >= 0 && selectedIndex < Count() && !workingRecord.name.IsEmpty() &&
           workingRecord.data.eventCount > 0;
}

bool MacroStore::ExportMacroToFile(const QString& path) const { return WriteMacroFile(path, workingRecord); }

// A record whose name is unknown is added. If the slot of that name has the same events, nothing
// changes. Otherwise the record takes a name with "#1", "#2" and so on: if "Jump#1" already holds
// these events the record is just renamed to it, and if that name is free a new macro is added
// under it.
void MacroStore::AdoptNamed(MacroRecord& record)
{
    if (record.data.eventCount == 0)
        return;
    Load(false);

    auto add = [&] {
        int index = AddWithData(record.name.Text(), record);
        if (index < 0)
            return;
        // The slot's name is taken back first, as it may have been cut; then the header copy
        // replaces the default editor settings in the slot with the record's own.
        record.name = image_.records[index].name;
        CopyBytes(image_.records[index], record, 0, kMacroHeaderSize);
        Save();
        if (view_)
            view_->StoreChanged();
    };

    const QString name = record.name.Text();
    int named = FindByName(name);
    if (named < 0) {
        add();
        return;
    }
    int same = FindByEvents(record.data, named);
    if (same == named)
        return;
    for (int k = 1; k <= kMaxMacros; ++k) {
        QString candidate = SuffixedName(name, k);
        if (FindByName(candidate) < 0) {
            record.name.SetText(candidate);
            add();
            return;
        }
        if (same >= 0 && image_.records[same].name.Equals(candidate)) {
            record.name = image_.records[same].name;
            return;
        }
    }
    if (same >= 0)
        record.name = image_.records[same].name;
}

// Rebuilds the header from the device part, then takes the name of the first macro with the same
// events or adds a new one. With a full library or no free number the record stays unnamed.
void MacroStore::AdoptNameless(MacroRecord& record)
{
    if (record.data.eventCount == 0)
        return;
    Load(false);

    // Editor settings that describe the keyboard's assignment; the combo
    // choices (bytes 41..45) stay as they were.
    std::memset(&record, 0, offsetof(MacroRecord, comboNone));
    record.recordFlags = kRecordDelays | kRecordModeAfter;
    record.fixedDelay = 20;
    // Must follow the clearing above, which also wiped the repeat count and the three mode bytes.
    DecodeRepeat(record);

    int found = FindByEvents(record.data, 0);
    if (found >= 0) {
        record.name = image_.records[found].name;
    } else {
        QString name = AdoptedName();
        if (!name.isEmpty()) {
            int index = AddWithData(name, record);
            if (index >= 0) {
                record.name = image_.records[index].name;
                Save();
            }
        }
    }
    if (view_)
        view_->StoreChanged();
}

MacroStore& GetMacroStore()
{
    // Built on the first call with an empty image; Load has to run before the file's macros
    // appear.
    static MacroStore store;
    return store;
}
