#pragma once
// The words of the command line. Every argument is compared case-sensitively;
// several may be combined, unknown ones are collected and otherwise ignored.
#include <QString>
#include <QStringList>

struct StartOptions {
    bool destroy = false;        // "Destroy": end the running instance, never initialise
    bool destroyDelete = false;  // "DestroyDelete": only with "Destroy", delete the data files
    bool hide = false;           // "Hide": stay in the tray when the keyboard is found
    bool demo = false;           // "Demo": virtual devices
    bool simulate = false;       // "Simulate": plug in an emulated keyboard
    QString traceFile;           // "Trace=<file>": the emulated keyboard's traffic log
    bool help = false;           // "--help", "-h": print the start words and end
    bool version = false;        // "--version": print the version and end
    QStringList unknownWords;
};

// The words after the program name.
StartOptions ParseStartOptions(const QStringList& arguments);
// The command line as the process got it, program name first.
QStringList RawArguments(int argc, char** argv);

// Answers --help and --version on standard output; true when the process
// should end now (before any window, instance check or display connection).
bool AnswerInformationRequest(const StartOptions& options);
// One line on standard error per unknown word.
void ReportUnknownStartWords(const StartOptions& options);
