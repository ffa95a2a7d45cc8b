// Debug lines stay quiet unless the user asks for them through Qt's logging
// rules; asked for, they appear.
#include "util/Process.h"

#include <QLoggingCategory>
#include <QStringList>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
QStringList* captured = nullptr;

void Capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (captured && type == QtDebugMsg)
        *captured << QString::fromLatin1(context.category) + ": " + text;
}

// The debug lines one wait on a running process prints.
QStringList LinesOfAWait()
{
    QStringList lines;
    captured = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    const ProcessHandle self = OpenProcessById(getpid());
    EXPECT_TRUE(IsProcessRunning(self, 0));
    qInstallMessageHandler(previous);
    captured = nullptr;
    return lines;
}
} // namespace

TEST(DebugOutput, OffUntilTheLoggingRulesTurnItOn)
{
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(LinesOfAWait(), QStringList());
    QLoggingCategory::setFilterRules(QStringLiteral("vx70lum.*.debug=true"));
    const QStringList lines = LinesOfAWait();
    QLoggingCategory::setFilterRules(QString());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith("vx70lum.process: ")) << lines.first().toStdString();
}
