/*
 * Shows message boxes for the file problems that TakeDataFileNotices hands over, on a later turn
 * of the event loop. Replaced files are named each time some are handed over, a failed write only
 * once per run.
 */
#include "app/DataFileNotice.h"

#include "skin/UnitHint.h"
#include "texts/TextTables.h"
#include "util/FileIo.h"
#include "util/ProcessState.h"

#include <QFileInfo>
#include <QTimer>

namespace {

bool unwritableSaid = false;

QString DamagedCopyNames(const QStringList& paths)
{
    // Only the names of the kept copies are listed, without their folders.
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(DamagedCopyPath(path)).fileName();
    return names.join(QStringLiteral(", "));
}

void ShowDataFileNotices()
{
    const DataFileNotices notices = TakeDataFileNotices();
    if (IsTerminating())
        return;
    if (!notices.replacedFiles.isEmpty())
        ShowMessageBox(kMessageHintSkin, GetText(kTextDamagedFileReplaced), QString(),
                       DamagedCopyNames(notices.replacedFiles));
    // The program keeps running on what it has; saying it at every save would only nag.
    if (notices.writeFailed && !unwritableSaid) {
        // Set before the box opens, so a notice handled while it is up cannot repeat it.
        unwritableSaid = true;
        ShowMessageBox(kMessageHintSkin, GetText(kTextDataFolderUnwritable), QString(), QString());
    }
}

} // namespace

void PostDataFileNotices()
{
    QTimer::singleShot(0, [] { ShowDataFileNotices(); });
}
