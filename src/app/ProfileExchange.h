#pragma once
// The exchange of profiles between the current device and the outside: the
// block the profile manager dialog works on (the selected profile and the
// five profiles' names and program paths, copied from and back to the
// device's profile data), and profile export and import through files.
#include "dialogs/ProfileExchangeBlock.h"

#include <QString>
#include <array>

class IMainWindow;
class QWidget;
class TClassDevice;

class TProfileExchange {
public:
    // File dialogs open over `window`; the current device and its profile
    // selection are `main`'s. Profile switching pauses around the copy of new
    // program paths, so that it looks at them afresh.
    TProfileExchange(QWidget* window, IMainWindow& main) : window_(window), main_(main) {}

    // mode < 1 fills the block from the device; 0 runs the dialog; the block
    // is then written back. Returns the selected profile or -1.
    int RunProfileManager(int mode);
    ProfileExchangeBlock& Block() { return block_; }

    // The current device's selected profile, to or from a file, without dialogs.
    bool ExportProfileTo(const QString& fileName);
    bool ImportProfileFrom(const QString& fileName);
    // The same after a save or open dialog.
    void ExportClicked();
    bool ImportClicked();

private:
    void FillFrom(TClassDevice& device);
    void WriteBack();

    QWidget* window_;
    IMainWindow& main_;
    ProfileExchangeBlock block_{};
    // Where the block's names and paths were copied from, to copy them back.
    std::array<const char16_t*, kExchangeProfiles> names_{};
    std::array<const char16_t*, kExchangeProfiles> paths_{};
};
