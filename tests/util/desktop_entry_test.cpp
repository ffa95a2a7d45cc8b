// Desktop launchers: the command of the Exec line, split without a shell,
// with field codes dropped, and everything else refused.
#include "util/DesktopEntry.h"

#include <gtest/gtest.h>

// Escapes are undone in two rounds, first for the value and then for the quoted words: the four
// backslashes in the file between a and b become two, then one. Since the value round comes before
// splitting, "run\sfast" turns into two words. Shell signs such as ";" and "$(id)" come out as
// ordinary arguments.
TEST(DesktopEntry, ExecLineBecomesProgramAndArguments)
{
    struct Case {
        const char* what;
        QByteArray text;
        // The program first, then its arguments; an empty list means the entry is refused.
        QStringList command;
    } cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nExec=/usr/bin/game --fast\n", {"/usr/bin/game", "--fast"}},
        {"field codes alone go", "[Desktop Entry]\nExec=firefox %u %F %i %c %k\n", {"firefox"}},
        {"a field code inside an argument goes", "[Desktop Entry]\nExec=tool --open=%f x\n", {"tool", "--open=", "x"}},
        {"%% is a percent sign", "[Desktop Entry]\nExec=printf 100%%\n", {"printf", "100%"}},
        {"quotes group, escapes inside", "[Desktop Entry]\nExec=\"/opt/My Game/run\" \"say \\\"hi\\\"\" a\\\\\\\\b\n",
         {"/opt/My Game/run", "say \"hi\"", "a\\b"}},
        {"value escapes", "[Desktop Entry]\nExec=run\\sfast\n", {"run", "fast"}},
        {"shell words stay words", "[Desktop Entry]\nExec=prog ; rm -rf x $(id)\n", {"prog", ";", "rm", "-rf", "x", "$(id)"}},
        {"another group's Exec is not it", "[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nExec=right\n", {"right"}},
        {"the first Exec counts", "[Desktop Entry]\nExec=one\nExec=two\n", {"one"}},
        {"localised keys are other keys", "[Desktop Entry]\nExec[de]=eins\nExec=one\n", {"one"}},
        {"comments and blanks", "# c\n\n[Desktop Entry]\n# Exec=no\n  Exec = spaced  \n", {"spaced"}},
        {"no Desktop Entry group", "[Other]\nExec=prog\n", {}},
        {"no Exec", "[Desktop Entry]\nName=x\n", {}},
        {"a link, not an application", "[Desktop Entry]\nType=Link\nExec=prog\n", {}},
        {"an open quote", "[Desktop Entry]\nExec=\"prog\n", {}},
        {"only field codes", "[Desktop Entry]\nExec=%U\n", {}},
        {"empty program", "[Desktop Entry]\nExec=\"\" arg\n", {}},
        {"not text at all", QByteArray("\x00\xff[Desktop Entry]", 17), {}},
    };
    // The last case passes its length, 2 bytes plus the 15 of "[Desktop Entry]", because the text
    // starts with a zero byte that would otherwise end it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DesktopEntryCommand(c.text), c.command);
    }
    EXPECT_TRUE(IsDesktopFilePath("/usr/share/applications/x.desktop"));
    // The suffix is matched without regard to case, and its dot is required, as the next check
    // shows.
    EXPECT_TRUE(IsDesktopFilePath("X.DESKTOP"));
    EXPECT_FALSE(IsDesktopFilePath("/usr/bin/desktop"));
    // A file that cannot be read gives the same empty list as a refused entry.
    EXPECT_TRUE(DesktopFileCommand("/nonexistent/x.desktop").isEmpty());
}
