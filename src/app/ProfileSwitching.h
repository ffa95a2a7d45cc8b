#pragma once
// Automatic profile switching: the watcher of the program in front, and the
// switch a watched program's start asks for.
class TForm1;
class TForegroundWatcher;

class TProfileSwitching {
public:
    explicit TProfileSwitching(TForm1& form);
    ~TProfileSwitching();

    // Wanted (remember) and active.
    void SetActive(bool active, bool remember);
    // A watched program started: select and commit the profile on the device.
    void Switch(int device, int profile);
    TForegroundWatcher* Watcher() const { return watcher_; }

private:
    TForm1& form_;
    TForegroundWatcher* watcher_ = nullptr;
};
