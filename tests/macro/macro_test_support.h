/*
 * Points the program's folders into a temporary directory and connects a MacroStore to a list view
 * that keeps what it is told, so tests can compare records, files and view. Stores that a test
 * creates itself use the same folder, so one can load what another saved. The builder and file
 * helpers supply input and read results back.
 */
#pragma once
// Shared fixture pieces of the macro tests: a temporary configuration folder,
// a recording list view and record builders.
#include "macro/MacroStore.h"
#include "util/ProcessState.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

class FakeMacroList : public IMacroListView {
public:
    QStringList names;
    int selected = -1;
    int menuRebuilds = 0;
    int storeChanges = 0;

    void SetMacroNames(const QStringList& all) override { names = all; }
    void AppendMacroName(const QString& name) override { names << name; }
    // The index is used as it comes, so the store must append a name before it changes or removes
    // it.
    void SetMacroName(int index, const QString& name) override { names[index] = name; }
    void RemoveMacroName(int index) override { names.removeAt(index); }
    int SelectedMacro() const override { return selected; }
    void SelectMacro(int index) override { selected = index; }
    void RebuildMacroMenu() override { ++menuRebuilds; }
    void StoreChanged() override { ++storeChanges; }
};

class MacroFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running without a usable folder.
        ASSERT_TRUE(dir.isValid());
        SetProgramFolders(dir.path() + "/", dir.path() + "/skins/", dir.path() + "/config/");
        store.SetListView(&list);
    }
    QString ConfigFile(const QString& name) const { return dir.path() + "/config/" + name; }
    QString TempFile(const QString& name) const { return dir.path() + "/" + name; }

    // Members are destroyed in reverse order, so the store goes before the list it points to, and
    // the folder goes last.
    QTemporaryDir dir;
    FakeMacroList list;
    MacroStore store;
};

inline MacroRecord MacroWithEvents(const QString& name, std::initializer_list<uint16_t> events, uint8_t repeat = 1)
{
    MacroRecord record = DefaultMacroRecord();
    record.name.SetText(name);
    record.data.repeatCount = repeat;
    // Callers may pass at most 125 words, the number of event places in a record.
    record.data.eventCount = static_cast<uint8_t>(events.size());
    int i = 0;
    for (uint16_t word : events)
        record.data.events[i++] = word;
    return record;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
