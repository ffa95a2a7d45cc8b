#pragma once
// The keyboard tap: an application-wide key event filter that turns each
// keystroke's native key code into a set-1 scan code with hook flags and
// hands it to the owner, which decides whether the key is swallowed. It is
// installed only while wanted and the application is active; losing
// activation removes it and tells the owner, so keys typed elsewhere are
// never seen and the delay across the switch starts again.
#include <QObject>
#include <cstdint>
#include <functional>

struct TapKey {
    int scanCode = 0;
    int flags = 0; // 0x01 extended, 0x10 injected, 0x80 key up
    uint32_t time = 0;
};

class TKeyTap : public QObject {
    Q_OBJECT
public:
    // onKey returns whether the keystroke is swallowed; onSuspend runs when
    // the tap is removed because the application lost activation.
    TKeyTap(std::function<bool(const TapKey&)> onKey, std::function<void()> onSuspend, QObject* parent = nullptr);
    ~TKeyTap() override;

    void SetWanted(bool wanted);
    bool IsWanted() const { return wanted_; }
    bool IsInstalled() const { return installed_; }

    // The keystroke a native X11 key code stands for (scan 0 when none).
    static TapKey FromNativeKeycode(uint32_t x11Keycode, bool release, uint32_t time);

    // The application-wide filter (public so that tests can feed it).

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update();
    void Install(bool on);

    std::function<bool(const TapKey&)> onKey_;
    std::function<void()> onSuspend_;
    bool wanted_ = false;
    bool installed_ = false;
    bool lastSwallowed_ = false;
};
