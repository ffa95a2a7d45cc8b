/*
 * Checks and carries out the command words for a running instance. On the client side
 * RunInstanceCommandClient checks the words, sends them and prints the reply; in the running
 * program RunInstanceCommand checks them again and passes them to the keyboard operations or the
 * emulated keyboard. Both ends share CheckInstanceCommand, where an empty text means the words are
 * valid, and the code that runs a command relies on that check for its arguments.
 */
#include "app/InstanceCommands.h"
#include "app/KeyboardOperations.h"
#include "sim/KeyboardEmulator.h"
#include "sim/SimHidController.h"

#include <cstdio>

namespace {
constexpr int kGKeyCount = 10;
constexpr int kMaxStallMs = 600000;
constexpr int kMaxBrightness = 5;

// The ranges are written out as text, so a change to kGKeyCount, kMaxBrightness or the profile
// range has to be made here too.
const QString kUsage = QStringLiteral(
    "commands for the running vx70lum:\n"
    "  vx70lum profile <1-5|next|prev>\n"
    "  vx70lum lights <on|off|toggle>\n"
    "  vx70lum status\n"
    "  vx70lum emulator <unplug|plug|stall <ms>|press G<1-10>|brightness <0-5>>   (started with Simulate)");

// A whole number within [low, high], or -1.
int NumberIn(const QString& word, int low, int high)
{
    // toInt gives 0 for text that is no number, and 0 is a valid brightness, so ok has to tell the
    // two apart. The -1 result works because the ranges used here start at 0 or 1.
    bool ok = false;
    const int value = word.toInt(&ok);
    return ok && value >= low && value <= high ? value : -1;
}

QString CheckProfile(const QStringList& args)
{
    if (args.size() == 1 && (args[0] == u"next" || args[0] == u"prev" || NumberIn(args[0], 1, 5) > 0))
        return {};
    return QStringLiteral("profile takes one of 1, 2, 3, 4, 5, next, prev");
}

QString CheckLights(const QStringList& args)
{
    if (args.size() == 1 && (args[0] == u"on" || args[0] == u"off" || args[0] == u"toggle"))
        return {};
    return QStringLiteral("lights takes one of on, off, toggle");
}

int GKeyNumber(const QString& word)
{
    // "G10" and "g10" give 10; "G", "G0" and "G11" give -1.
    return word.size() >= 2 && (word[0] == u'G' || word[0] == u'g') ? NumberIn(word.mid(1), 1, kGKeyCount) : -1;
}

QString CheckEmulator(const QStringList& args)
{
    // value(0) is an empty string when there are no words, so that case matches no verb and ends
    // in the message below.
    const QString verb = args.value(0);
    if ((verb == u"unplug" || verb == u"plug") && args.size() == 1)
        return {};
    if (verb == u"stall" && args.size() == 2 && NumberIn(args[1], 1, kMaxStallMs) > 0)
        return {};
    if (verb == u"press" && args.size() == 2 && GKeyNumber(args[1]) > 0)
        return {};
    // Compared with >= 0, unlike the checks above, because level 0 is allowed.
    if (verb == u"brightness" && args.size() == 2 && NumberIn(args[1], 0, kMaxBrightness) >= 0)
        return {};
    return QStringLiteral("emulator takes unplug, plug, stall <1-%1 ms>, press G<1-10> or brightness <0-5>").arg(kMaxStallMs);
}

InstanceReply FromResult(const OperationResult& result)
{
    return {result.ok() ? kCommandDone : kCommandRefused, result.message};
}

InstanceReply Refused(const QString& text) { return {kCommandRefused, text}; }
InstanceReply Done(const QString& text) { return {kCommandDone, text}; }

// Reads args by index without testing their count, so the words must have passed CheckEmulator
// first. The plug state is settled before the other verbs, which need a plugged keyboard.
InstanceReply RunEmulatorCommand(const QStringList& args, const EmulatorHandles& sim)
{
    if (!sim.emulator || !sim.controller)
        return Refused(QStringLiteral("the running vx70lum was not started with Simulate: there is no emulated keyboard"));
    const QString verb = args[0];
    // The controller has a device for the emulator just while it is plugged in.
    const bool plugged = sim.controller->DeviceOf(sim.emulator) != nullptr;
    if (verb == u"unplug") {
        if (!plugged)
            return Refused(QStringLiteral("the emulated keyboard is already unplugged"));
        sim.controller->Unplug(sim.emulator);
        return Done(QStringLiteral("emulated keyboard unplugged"));
    }
    if (verb == u"plug") {
        if (plugged)
            return Refused(QStringLiteral("the emulated keyboard is already plugged in"));
        sim.controller->PlugIn(sim.emulator);
        return Done(QStringLiteral("emulated keyboard plugged in"));
    }
    // Has to follow the plug branch, which is the one verb that expects an unplugged keyboard.
    if (!plugged)
        return Refused(QStringLiteral("the emulated keyboard is unplugged; plug it in first"));
    if (verb == u"stall") {
        const int ms = args[1].toInt();
        sim.emulator->Stall(std::chrono::milliseconds(ms));
        return Done(QStringLiteral("the emulated keyboard answers nothing for %1 ms").arg(ms));
    }
    if (verb == u"press") {
        const int key = GKeyNumber(args[1]);
        // The user counts keys from G1, PressGKey from 0, so G1 is passed as 0. Its result tells
        // whether the key's action comes to this program or stays in the keyboard.
        if (sim.emulator->PressGKey(key - 1))
            return Done(QStringLiteral("G%1 pressed and released: its program or text goes to vx70lum").arg(key));
        return Done(QStringLiteral("G%1 pressed and released: the keyboard handles what the key does by itself").arg(key));
    }
    // Brightness is the one verb left after the check.
    const int level = args[1].toInt();
    sim.emulator->SetBrightnessOnKeyboard(level);
    return Done(QStringLiteral("brightness set to %1 on the emulated keyboard").arg(level));
}
} // namespace

bool IsInstanceCommandWord(const QString& word)
{
    return word == u"profile" || word == u"lights" || word == u"status" || word == u"emulator";
}

// Returns an empty text for valid words, otherwise the problem followed by the usage text. No
// words at all give an empty verb, which is reported as not a command.
QString CheckInstanceCommand(const QStringList& words)
{
    const QString verb = words.value(0);
    const QStringList args = words.mid(1);
    QString problem;
    if (verb == u"profile")
        problem = CheckProfile(args);
    else if (verb == u"lights")
        problem = CheckLights(args);
    else if (verb == u"status")
        problem = args.isEmpty() ? QString() : QStringLiteral("status takes no further words");
    else if (verb == u"emulator")
        problem = CheckEmulator(args);
    else
        problem = QStringLiteral("\"%1\" is not a command").arg(verb);
    return problem.isEmpty() ? problem : problem + u'\n' + kUsage;
}

int RunInstanceCommandClient(const QStringList& words)
{
    InstanceReply reply;
    // Wrong words are answered here without contacting the running instance.
    if (const QString problem = CheckInstanceCommand(words); !problem.isEmpty())
        reply = {kCommandBadWords, problem};
    else if (!SendInstanceCommand(words, reply))
        reply = {kCommandNoInstance, QStringLiteral("vx70lum is not running (start it first), or it did not answer")};
    // Results go to stdout and failures to stderr, so a script can capture the output of status
    // without error text in it.
    std::FILE* out = reply.exitCode == kCommandDone ? stdout : stderr;
    std::fprintf(out, "%s\n", qUtf8Printable(reply.text));
    std::fflush(out);
    return reply.exitCode;
}

InstanceReply RunInstanceCommand(const QStringList& words, TKeyboardOperations& operations, const EmulatorHandles& sim)
{
    // The words come from another process, so they are checked on this side as well. The code
    // below depends on it: words[0] must exist, and what is not told apart by name is taken as
    // valid.
    if (const QString problem = CheckInstanceCommand(words); !problem.isEmpty())
        return {kCommandBadWords, problem};
    const QString verb = words[0];
    const QString arg = words.value(1);
    if (verb == u"status")
        return Done(operations.StatusText());
    if (verb == u"emulator")
        return RunEmulatorCommand(words.mid(1), sim);
    // After the check the word is on, off or toggle, so anything but toggle and on means off.
    if (verb == u"lights")
        return FromResult(arg == u"toggle" ? operations.ToggleLights() : operations.SetLights(arg == u"on"));
    if (arg == u"next" || arg == u"prev")
        return FromResult(operations.StepProfile(arg == u"next" ? 1 : -1));
    // What remains is a number from 1 to 5, passed on as typed, counting from 1.
    return FromResult(operations.ActivateProfile(arg.toInt()));
}
