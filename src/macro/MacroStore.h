#pragma once
// The macro library: up to 100 named macros kept in macro.qam, plus the
// working record that the macro window edits. Single macros travel as .macro
// files. The window's name list is reached through IMacroListView so that the
// store works (and is tested) without a window.
#include "macro/MacroRecord.h"
#include "util/FileIo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

constexpr int kMaxMacros = 100;
constexpr size_t kMacroLibraryFileSize = 30004;
constexpr size_t kMacroFileSize = 302;
extern const char kMacroLibraryFileName[]; // "macro.qam"
extern const char kMacroFileExtension[];   // ".macro"

#pragma pack(push, 1)
struct MacroLibraryImage {
    uint16_t count;                // 0..100
    MacroRecord records[kMaxMacros]; // slots at and after count may hold stale bytes
    uint16_t checksum;
};
struct MacroFileImage {
    MacroRecord record;
    uint16_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(MacroLibraryImage) == kMacroLibraryFileSize);
static_assert(offsetof(MacroLibraryImage, records) == 2);
static_assert(offsetof(MacroLibraryImage, checksum) == 30002);
static_assert(sizeof(MacroFileImage) == kMacroFileSize);
static_assert(offsetof(MacroFileImage, checksum) == 300);

uint16_t MacroLibraryChecksum(const MacroLibraryImage& image);
uint16_t MacroFileChecksum(const MacroRecord& record);
// The library held by the bytes of a macro.qam file, or nothing when they are
// not exactly one library with a count of at most 100 and a matching checksum.
std::optional<MacroLibraryImage> ParseMacroLibrary(const QByteArray& bytes);
// .macro files: the record and its checksum. Reading refuses a file that is
// not exactly 302 bytes or whose checksum does not match.
bool WriteMacroFile(const QString& path, const MacroRecord& record);
// why (when given) receives the reason of a refusal.
std::optional<MacroRecord> ReadMacroFile(const QString& path, FileRefusal* why = nullptr);

// The macro window's name list and selection. Every call refers to list rows,
// which are the store's slots 0..count-1.
class IMacroListView {
public:
    virtual ~IMacroListView() = default;
    virtual void SetMacroNames(const QStringList& names) = 0;
    virtual void AppendMacroName(const QString& name) = 0;
    virtual void SetMacroName(int index, const QString& name) = 0;
    virtual void RemoveMacroName(int index) = 0;
    virtual int SelectedMacro() const = 0; // -1 = none
    // Selects a row (-1 clears) the way a click does, loading it into the editor.
    virtual void SelectMacro(int index) = 0;
    virtual void RebuildMacroMenu() = 0;
    // The store on disk changed under an open window (an adoption added a macro).
    virtual void StoreChanged() = 0;
};

class MacroStore {
public:
    MacroStore();

    void SetListView(IMacroListView* view) { view_ = view; }
    IMacroListView* ListView() const { return view_; }

    int Count() const { return image_.count; }
    bool IsFull() const { return image_.count >= kMaxMacros; }
    const MacroRecord& Slot(int index) const { return image_.records[index]; }
    QString NameAt(int index) const { return image_.records[index].name.Text(); }
    const MacroLibraryImage& Image() const { return image_; }

    MacroRecord workingRecord;

    static QString LibraryPath();

    // Reads macro.qam; a missing or damaged file empties the store and is
    // rewritten at once. With showInList the window's list is refilled.
    void Load(bool showInList);
    // Creates the configuration folder when missing and writes the library.
    bool Save();

    int FindByName(const QString& name) const;
    int FindByEvents(const AssignmentData& data, int start) const;
    int AddEmpty(const QString& name);
    int AddWithData(const QString& name, const MacroRecord& record);
    bool StoreWorking(int index);
    bool SetWorkingName(int index, const QString& name);
    bool Rename(int index, const QString& name, bool alsoWorking);
    void Delete(int index);
    // Names unnamed entries "New-%05d"; all of them, or only the list's selection.
    void NameUnnamed(bool all);

    // Imports a .macro file as a new (or the first unnamed) entry; returns its
    // index, or -1 when nothing was imported; why (when given) receives the
    // reason when the file itself was refused.
    int ImportMacroFromFile(const QString& path, FileRefusal* why = nullptr);
    // A macro can be exported when one is selected, named and has events.
    bool CanExport(int selectedIndex) const;
    // Writes the working record as a .macro file.
    bool ExportMacroToFile(const QString& path) const;

    // Take a profile's macro assignment into the library (see the .cpp).
    void AdoptNamed(MacroRecord& record);
    void AdoptNameless(MacroRecord& record);

    // Lowest free name of a numbered pattern ("New-%05d", "Copy-%05d",
    // "[%05d]"), or an empty text when every number in first..last is taken.
    QString FreePatternName(const char* pattern, int first, int last) const;
    QString NewName() const { return FreePatternName("New-%05d", 1, 100); }
    QString CopyName() const { return FreePatternName("Copy-%05d", 0, 99); }
    QString AdoptedName() const { return FreePatternName("[%05d]", 0, 99); }

private:
    int Append(const MacroRecord& record);
    void ShowSlotName(int index);
    QString SuffixedName(const QString& stem, int number) const;

    MacroLibraryImage image_;
    IMacroListView* view_ = nullptr;
};

// The process-wide library (the macro window owns its use; adoptions reach it too).
MacroStore& GetMacroStore();
