// Renders the macro window in one of its modes and languages into a PNG:
//   setupshot <out.png> <mode 0..4> <language 0..2> [interactive]
// With "interactive" the window stays up for a person (or xdotool) and the
// result and the record's events are printed when it closes. A scratch configuration folder with two macros is used; the program's
// skins beside this tool are read.
#include "dialogs/FormSetup.h"
#include "texts/Language.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: setupshot <out.png> <mode 0..4> <language 0..2>\n");
        return 2;
    }
    QTemporaryDir config;
    const QString bin = ProgramFolder();
    SetProgramFolders(bin, bin + "skins/", config.path() + "/");
    ChooseTextTables();
    ChangeLanguage(args[3].toInt());

    MacroStore& store = GetMacroStore();
    store.Load(false);
    MacroRecord sample = DefaultMacroRecord();
    const uint16_t words[] = {0x00E0, 0xC032, 0x0004, 0xC064, 0x4004, 0xC014, 0x40E0, 0x2001, 0xC00A, 0x6001, 0x10E9, 0x50E9};
    sample.data.eventCount = std::size(words);
    std::copy(std::begin(words), std::end(words), sample.data.events);
    store.AddWithData(QStringLiteral("Reload & aim"), sample);
    store.AddWithData(QStringLiteral("Build order 1"), sample);
    store.Save();

    MacroRecord record = DefaultMacroRecord();
    const int mode = args[2].toInt();
    if (mode == MacroManager || mode == MacroSelect) {
        record.name.SetText(u"Reload & aim");
    } else {
        record.data = AssignmentData{};
        record.data.kind = mode == ComboKey ? kKindComboKey : mode == FireButton ? kKindFireButton : kKindFireKey;
        const uint16_t combo[] = {0x0100, 0x0200, 0, 0, 0x0029};
        const uint16_t fire[] = {0x2002, 0xC01E, 0x6002, 0xC01E};
        const uint16_t key[] = {0x0004, 0xC014, 0x4004, 0xC014};
        const uint16_t* source = mode == ComboKey ? combo : mode == FireButton ? fire : key;
        record.data.eventCount = mode == ComboKey ? 5 : 4;
        std::copy(source, source + record.data.eventCount, record.data.events);
        record.data.repeatCount = 5;
        record.comboCtrl = record.comboShift = 1;
    }
    if (args.size() > 4 && args[4] == u"interactive") {
        const int result = FormSetup()->ShowKeyFunction(mode, record);
        std::printf("result %d name \"%s\" caption \"%s\" events", result, qUtf8Printable(record.name.Text()),
                    qUtf8Printable(FormSetup()->KeyFunctionText(mode, record)));
        for (int i = 0; i < record.data.BoundedEventCount(); ++i)
            std::printf(" %04X", record.data.events[i]);
        std::printf(" repeat %d\n", record.data.repeatCount);
        return 0;
    }
    bool saved = false;
    TFormSetup::SetTestHook([&](TFormSetup* form) {
        WaitPumping(200);
        saved = form->grab().save(args[1]);
        form->done(2);
    });
    FormSetup()->ShowKeyFunction(mode, record);
    if (!saved)
        std::fprintf(stderr, "nothing was written\n");
    return saved ? 0 : 1;
}
