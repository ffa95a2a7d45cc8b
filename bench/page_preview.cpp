// A click on a backlight swatch or slider, previewed on the emulated keyboard
// (reply latency 1 ms, 2 ms gap between transfers): from the mouse release to
// the keyboard's last reply of the preview. Bar 8 ms (three transfers at the
// 2 ms gap are 6 ms). The picture's read-back that follows is not counted.
#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "pages/KeyboardPages.h"
#include "sim/SimHidController.h"
#include "support/FakeMainWindow.h"
#include "skin/SkinImage.h"
#include "texts/Language.h"
#include "util/EventWait.h"
#include "util/ProcessState.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QThread>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr double kBarMs = 8.0;

// Passes everything on to the pages and notes when the preview's last reply
// is in: the command set asks for the picture right after it.
class TimingSide : public IKeyboardWindowSide {
public:
    explicit TimingSide(TKeyboardPages& pages) : pages_(pages) {}
    void LockControls(bool lock) override { pages_.LockControls(lock); }
    void RefreshPages() override { pages_.RefreshPages(); }
    void RefreshSettingsControls() override { pages_.RefreshSettingsControls(); }
    void RefreshPicture(bool read) override
    {
        if (!replied)
            replied = SteadyClock::now();
        pages_.RefreshPicture(read);
    }
    void ClearKeySelection() override { pages_.ClearKeySelection(); }
    void OnPageShown(int page) override { pages_.OnPageShown(page); }
    void ApplyRepeatSettings(int profile) override { pages_.ApplyRepeatSettings(profile); }
    void RestoreRepeatSettings() override { pages_.RestoreRepeatSettings(); }
    void PostDeviceAction(int wParam) override { pages_.PostDeviceAction(wParam); }
    bool IsMainWindowVisible() const override { return pages_.IsMainWindowVisible(); }
    bool CanRefreshPictureNow() const override { return pages_.CanRefreshPictureNow(); }
    int BuildPages(const QString& folder, QWidget* form, int left, int top) override
    {
        return pages_.BuildPages(folder, form, left, top);
    }
    void ApplyTexts() override { pages_.ApplyTexts(); }
    void TellSettingsNotTaken() override { pages_.TellSettingsNotTaken(); }
    bool AskProfileOverKeyboard(int profile, const QString& copy) override
    {
        return pages_.AskProfileOverKeyboard(profile, copy);
    }
    void TellProfileRefused(FileRefusal refusal, const QString& field) override
    {
        pages_.TellProfileRefused(refusal, field);
    }
    bool AskImportActions(const std::vector<GKeyAction>& actions) override { return pages_.AskImportActions(actions); }

    std::optional<SteadyClock::time_point> replied;

private:
    TKeyboardPages& pages_;
};

void SendMouse(QWidget* image, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(image->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
}

// The keyboard pages on a shown form, over an attached emulated keyboard.
struct Rig {
    Rig()
    {
        const QString root = dir.path() + '/';
        SetProgramFolders(root, QCoreApplication::applicationDirPath() + "/skins/", root + "config/");
        ChangeLanguage(kTableEnglish);
        SetHidCtrl(&controller);
        QObject::connect(&controller, &THidController::DeviceData, [this](THidDevice* from, uint8_t id, const QByteArray& data) {
            device->HandleInputReport(from, id, static_cast<int>(data.size()), reinterpret_cast<const uint8_t*>(data.constData()));
        });
        emulator.SetReplyLatency(std::chrono::milliseconds(1));
        device = std::make_unique<TClassDevice5172>();
        device->Profiles().LoadProfiles(-1);
        main.isWindowVisible = [this] { return form.isVisible(); };
        main.colourEdit = [this](int channel) -> QLineEdit* { return &edits[channel]; };
        pages = std::make_unique<TKeyboardPages>(*device, main);
        side = std::make_unique<TimingSide>(*pages);
        device->SetWindowSide(side.get());
        form.resize(1000, 700);
        built = device->BuildPages(skinDir, &form, 0, 0) == 7;
        form.show();
        QApplication::processEvents();
        controller.PlugIn(&emulator);
        attached = device->RefreshAttachment() == 1 && device->IsConnected();
    }
    ~Rig()
    {
        device->SetWindowSide(nullptr);
        pages.reset();
        device.reset();
        SetHidCtrl(nullptr);
    }

    DeviceSettings& Settings() { return device->Profiles().records[size_t(device->selectedProfile)].deviceSettings.settings; }

    // Release at `at` on the backlight page; milliseconds to the preview's last reply, or -1.
    double ClickMs(QPoint at)
    {
        QWidget* image = pages->Page(TKeyboardPages::kBacklightPage)->image;
        SendMouse(image, QEvent::MouseMove, at, Qt::NoButton);
        SendMouse(image, QEvent::MouseButtonPress, at, Qt::LeftButton);
        side->replied.reset();
        const auto start = SteadyClock::now();
        SendMouse(image, QEvent::MouseButtonRelease, at, Qt::NoButton);
        if (!side->replied)
            return -1;
        return std::chrono::duration<double, std::milli>(*side->replied - start).count();
    }

    QPoint At(const QString& element, double fraction) const
    {
        const TSkinButton* button = FindButton(pages->Page(TKeyboardPages::kBacklightPage), element);
        if (!button)
            return {};
        const TRect& r = button->main.rect;
        return QPoint(r.left + int((r.right - r.left - 1) * fraction), (r.top + r.bottom) / 2);
    }

    QTemporaryDir dir;
    SimHidController controller;
    KeyboardEmulator emulator;
    std::unique_ptr<TClassDevice5172> device;
    FakeMainWindow main;
    std::unique_ptr<TKeyboardPages> pages;
    std::unique_ptr<TimingSide> side;
    QWidget form;
    QLineEdit edits[3];
    bool built = false;
    bool attached = false;
};

// Runs clicks alternating between two points; `changed` tells whether the
// click reached the profile (so a missed click is not timed as a fast one).
void TimeClicks(benchmark::State& state, Rig& rig, QPoint first, QPoint second, const char* what,
                const std::function<int()>& value)
{
    double worst = 0, total = 0;
    int step = 0, transfers = 0;
    for (auto _ : state) {
        // A user's clicks are further apart than the 2 ms gap the keyboard
        // needs after the previous click's picture read-back.
        QThread::msleep(5);
        const size_t mark = rig.emulator.Traffic().size();
        const int before = value();
        const double ms = rig.ClickMs(step++ % 2 ? second : first);
        if (ms < 0 || value() == before) {
            state.SkipWithError("the click was not previewed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        transfers = 0;
        for (size_t i = mark; i < rig.emulator.Traffic().size(); ++i)
            transfers += rig.emulator.Traffic()[i].kind == TrafficEntry::Kind::Out;
        total += ms;
        worst = std::max(worst, ms);
    }
    const double mean = total / double(state.iterations());
    state.counters["mean_ms"] = mean;
    state.counters["worst_ms"] = worst;
    state.counters["bar_ms"] = kBarMs;
    state.counters["commands"] = transfers;
    std::printf("%s click to last preview reply (%d commands): mean %.2f ms, worst %.2f ms, bar %.0f ms: %s\n", what,
                transfers, mean, worst, kBarMs, mean <= kBarMs ? "holds" : "MISSED");
}

void BM_SwatchClickToPreviewReply(benchmark::State& state)
{
    Rig rig;
    if (!rig.built || !rig.attached) {
        state.SkipWithError("pages or emulated keyboard missing");
        return;
    }
    DeviceSettings& s = rig.Settings();
    // "Constantly bright": an effect with a colour, so every swatch is live.
    s.userMode = 0;
    s.effectGroup = 0;
    s.groupVariant[0] = 2;
    rig.pages->RefreshPages();
    TimeClicks(state, rig, rig.At("Basic Color1", 0.5), rig.At("Basic Color4", 0.5), "swatch",
               [&s] { return int(s.effectColour); });
}
BENCHMARK(BM_SwatchClickToPreviewReply)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SliderClickToPreviewReply(benchmark::State& state)
{
    Rig rig;
    if (!rig.built || !rig.attached) {
        state.SkipWithError("pages or emulated keyboard missing");
        return;
    }
    DeviceSettings& s = rig.Settings();
    TimeClicks(state, rig, rig.At("Brightness", 0.02), rig.At("Brightness", 0.98), "brightness slider",
               [&s] { return int(s.brightness); });
}
BENCHMARK(BM_SliderClickToPreviewReply)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
