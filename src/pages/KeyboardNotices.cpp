// What the keyboard's command set tells the user or asks, in the skinned
// message box.
#include "pages/KeyboardPages.h"

#include "keyboard/ClassDevice5172.h"
#include "skin/UnitHint.h"
#include "texts/RefusalTexts.h"
#include "texts/TextTables.h"
#include "util/ProcessState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {
bool settingsNoticeQueued = false;

QString ProfileTitle(TClassDevice5172& device, int profile)
{
    const char16_t* path = nullptr;
    // GetProfileName also hands back a path, which is not needed here; a null name becomes an
    // empty title.
    const char16_t* name = device.GetProfileName(profile, path);
    return name ? QString::fromUtf16(name) : QString();
}
} // namespace

// Queued, so the box never opens inside the apply's own transfers; several
// failed applies before it shows make one notice.
void TKeyboardPages::TellSettingsNotTaken()
{
    if (settingsNoticeQueued)
        return;
    settingsNoticeQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // Cleared before the box opens and also when the program is ending, so a failure reported
        // from then on can queue a notice of its own.
        settingsNoticeQueued = false;
        if (!IsTerminating())
            ShowMessageBox(kMessageHintSkin, GetText(TextId::SettingsNotTaken), QStringLiteral("VX70LUM"), QString());
    });
}

bool TKeyboardPages::AskProfileOverKeyboard(int profile, const QString& keptCopy)
{
    // Only MESSAGE_CONFIRM counts as consent; each other result is a no. The kept copy is shown by
    // file name, without its folder.
    return ShowMessageBox(kMessageSkin, GetText(TextId::KeyboardHoldsOther), ProfileTitle(device_, profile),
                          QFileInfo(keptCopy).fileName())
        == MESSAGE_CONFIRM;
}

void TKeyboardPages::TellProfileRefused(FileRefusal refusal, const QString& badField)
{
    ShowMessageBox(kMessageHintSkin, FileRefusalText(refusal), QString(), badField);
}

bool TKeyboardPages::AskImportActions(const std::vector<GKeyAction>& actions)
{
    QStringList lines;
    // Builds one line per action. Keys count from 0 but are shown from 1, so a launch action on
    // key 2 reads "G3 ", the launch wording, a space and the action's text. An empty list would
    // still open the box, with no lines in it.
    for (const GKeyAction& action : actions)
        lines << QStringLiteral("G%1 ").arg(action.key + 1) + GetText(action.launch ? TextId::ActionLaunch : TextId::ActionType)
                + QLatin1Char(' ') + action.text;
    return ShowMessageBox(kMessageSkin, GetText(TextId::ImportActions), QString(), lines.join(QLatin1Char('\n')))
        == MESSAGE_CONFIRM;
}
