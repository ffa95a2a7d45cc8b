#pragma once
// The commands a second start passes to the running instance
// (`vx70lum profile 3`, `vx70lum lights off`, `vx70lum status`,
// `vx70lum emulator unplug`): checked the same way on both sides, run by the
// instance through the keyboard operations and its emulated keyboard.
#include "app/InstanceProtocol.h"

#include <QStringList>

class KeyboardEmulator;
class SimHidController;
class TKeyboardOperations;

// Exit codes of a command.
constexpr int kCommandDone = 0;
constexpr int kCommandRefused = 1;  // the instance could not do it (no keyboard, a dialog open, ...)
constexpr int kCommandBadWords = 2; // the words are not a command
constexpr int kCommandNoInstance = 3;

// The first word starts a command for the running instance.
bool IsInstanceCommandWord(const QString& word);
// Why the words are not a command (with how to write it), or empty.
QString CheckInstanceCommand(const QStringList& words);

// A second start's side: sends the words, prints the answer (standard output
// when done, standard error otherwise) and returns the exit code.
int RunInstanceCommandClient(const QStringList& words);

// The emulated keyboard of a start with "Simulate"; null members otherwise.
struct EmulatorHandles {
    KeyboardEmulator* emulator = nullptr;
    SimHidController* controller = nullptr;
};

// The instance's side.
InstanceReply RunInstanceCommand(const QStringList& words, TKeyboardOperations& operations, const EmulatorHandles& sim);
