/*
 * Turns the command line into a StartOptions and writes the answers that need no window.
 * ParseStartOptions sets the flags and collects unknown words; AnswerInformationRequest and
 * ReportUnknownStartWords then print from that result.
 */
#include "app/StartOptions.h"
#include "texts/DesktopTexts.h"

#include <cstdio>

StartOptions ParseStartOptions(const QStringList& arguments)
{
    static const QString kTracePrefix = QStringLiteral("Trace=");
    StartOptions options;
    for (const QString& word : arguments) {
        // The trace prefix needs at least one character after it: "Trace=a.log" gives "a.log",
        // while a bare "Trace=" ends up among the unknown words. When it is repeated, the last
        // file wins.
        if (word == u"Destroy")
            options.destroy = true;
        else if (word == u"DestroyDelete")
            options.destroyDelete = true;
        else if (word == u"Hide")
            options.hide = true;
        else if (word == u"Demo")
            options.demo = true;
        else if (word == u"Simulate")
            options.simulate = true;
        else if (word.startsWith(kTracePrefix) && word.size() > kTracePrefix.size())
            options.traceFile = word.mid(kTracePrefix.size());
        else if (word == u"--help" || word == u"-h")
            options.help = true;
        else if (word == u"--version")
            options.version = true;
        else
            options.unknownWords << word;
    }
    return options;
}

QStringList RawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool AnswerInformationRequest(const StartOptions& options)
{
    // Help wins when both help and version are asked for.
    if (options.help)
        std::fputs(GetDesktopText(DesktopText::Usage).toLocal8Bit().constData(), stdout);
    else if (options.version)
        std::printf("vx70lum %s\n", VX_VERSION);
    else
        return false;
    std::fflush(stdout);
    return true;
}

void ReportUnknownStartWords(const StartOptions& options)
{
    for (const QString& word : options.unknownWords)
        std::fprintf(stderr, "%s\n", GetDesktopText(DesktopText::UnknownStartWord).arg(word).toLocal8Bit().constData());
}
