#pragma once
// The keep-alive tick: every device's tick report, sent on a timer and after
// anything that talks to the keyboard, so the keyboard knows the program runs.
class QTimer;
class TForm1;

class TKeepAlive {
public:
    // Interval of the timer.
    static constexpr int kIntervalMs = 10000;

    explicit TKeepAlive(TForm1& form);

    void Start();
    // index -1: every device; the timer starts its interval afresh.
    void Tick(int index);

private:
    void OnTimer();

    TForm1& form_;
    QTimer* timer_;
};
