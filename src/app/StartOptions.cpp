#include "app/StartOptions.h"

StartOptions ParseStartOptions(const QStringList& arguments)
{
    static const QString kTracePrefix = QStringLiteral("Trace=");
    StartOptions options;
    for (const QString& word : arguments) {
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
    }
    return options;
}
