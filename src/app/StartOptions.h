#pragma once
// The words of the command line. Every argument is compared case-sensitively;
// unknown ones are ignored and several may be combined.
#include <QString>
#include <QStringList>

struct StartOptions {
    bool destroy = false;        // "Destroy": end the running instance, never initialise
    bool destroyDelete = false;  // "DestroyDelete": only with "Destroy", delete the data files
    bool hide = false;           // "Hide": stay in the tray when the keyboard is found
    bool demo = false;           // "Demo": virtual devices
    bool simulate = false;       // "Simulate": plug in an emulated keyboard
    QString traceFile;           // "Trace=<file>": the emulated keyboard's traffic log
};

StartOptions ParseStartOptions(const QStringList& arguments);
