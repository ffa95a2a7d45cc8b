#pragma once
// The editor window: one borderless skinned modal window with several modes,
// each built from its own skin file - the text dialog (a program to launch or
// a string to type), the profile manager and light sync with its colour panel.
#include "device/LightSync.h"
#include "dialogs/ProfileExchangeBlock.h"
#include "skin/Skin.h"
#include "texts/TextId.h"

#include <QDialog>
#include <QLineEdit>
#include <functional>

class QAction;
class QMenu;
class TColourPanel;
class TSkinImage;

inline const QString kProfileManagerSkin = QStringLiteral("skin_profile_manager.ini");
inline const QString kLightSyncSkin = QStringLiteral("skin_synchronize.ini");
inline const QString kLaunchProgramSkin = QStringLiteral("skin_lanuch_program.ini");
inline const QString kSendStringSkin = QStringLiteral("skin_send_string.ini");

constexpr int kProfileNameChars = kExchangeNameUnits - 1;  // 20
constexpr int kProgramPathChars = kExchangePathUnits - 1;  // 520

// A text field of the dialogs: Enter commits, Escape drops the edit.
class TDialogEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDialogEdit(QWidget* parent = nullptr);
    std::function<void()> onCommit;
    std::function<void()> onRestore;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// What the window needs from the main window; unset hooks are skipped.
struct EditorHooks {
    std::function<QRect()> mainWindowRect;
    std::function<void()> hideOverlayControls;
    // Lays a control over a page element in the element's font and colours.
    std::function<bool(TSkin* page, const QString& element, QWidget* control, bool focus)> placeOnElement;
    // Pauses (false) and resumes (true) automatic profile switching.
    std::function<void(bool active)> setShellHookActive;
    std::function<void()> keepAliveTick;
    // The main window's profile exchange: 1 applies the block, -1 refills it.
    std::function<int(int mode)> runProfileManager;
    // Import into / export from a profile of the current device through a file dialog.
    std::function<bool(int profile)> importProfile;
    std::function<bool(int profile)> exportProfile;
    // A skinned pop-up menu at an element; the chosen action or null.
    std::function<QAction*(QMenu* menu, TSkin* page, const QString& element)> popupAtElement;
    // The program file dialog; empty when nothing was chosen.
    std::function<QString(const QString& start)> chooseProgram;
};
void SetEditorHooks(EditorHooks hooks);
const EditorHooks& GetEditorHooks();

class TFormEdit : public QDialog {
    Q_OBJECT
public:
    enum class Mode { None, Text, ProfileManager, LightSync };

    explicit TFormEdit(QWidget* parent = nullptr);
    ~TFormEdit() override;

    // Launch-program and send-string dialog: 1 OK, 2 cancel.
    int RunTextDialog(const QString& skinFile, const QString& initialText, const QString& title, const QString& hint,
                      const QString& secondHint);
    // The text as last committed (after OK: the result).
    QString EditedText() const { return committedText_; }

    // Profile names and programs on a copy of block; on 1 the block gets the copy.
    // An empty placement centres the window over the main window.
    int RunProfileManagerDialog(const QString& skinFile, ProfileExchangeBlock* block, const QRect& placement);

    // Light sync settings; on 1 the record holds the edited settings.
    int RunLightSyncDialog(const QString& skinFile, LightSyncRecord& record);
    // Devices came or went while light sync is open.
    void DevicesChanged(unsigned present, bool apply);

    Mode mode() const { return mode_; }
    TSkin* page() const { return page_.get(); }
    TDialogEdit* NameEdit() const { return TntEditName; }
    TDialogEdit* PathEdit() const { return TntEditExeName; }
    TColourPanel* ColourPanel() const { return colourPanel_; }
    const ProfileExchangeBlock& Block() const { return block_; }
    const LightSyncRecord& SyncRecord() const { return syncRecord_; }
    QMenu* EffectMenu() const { return TntPopupMenuLightSyncEffect; }

    // Page events, also driven by tests.
    void ClickElement(const QString& name);
    void ChooseProfile(int index, bool name, bool path);
    void ChooseEffect(int effect);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool BuildPage(const QString& skinFile, const QRect& placement);
    int RunModal();
    void EndMode();
    void OnSkinClick(TSkin* page, TSkinButton* button);
    bool PlaceOnElement(const QString& element, QWidget* control, bool focus);
    void StyleTitleAndButtons(const QString& title, TextId okText);
    void MarkFieldPlace(const QString& element);
    void CommitFields();
    void RestoreFields();
    void BrowseProgram();

    // Text mode.
    void CommitText();
    void ShowText();
    // Profile manager.
    void BuildProfileManagerPage();
    void CommitName();
    void CommitPath();
    void ShowName();
    void ShowPath();
    void ApplyProfiles();
    void ImportProfile();
    bool OnProfileClick(const QString& name);
    // Light sync.
    void BuildLightSyncPage();
    void ShowSyncSettings();
    void ShowSyncColours();
    void PreviewSync();
    bool OnLightSyncClick(TSkinButton* button);

    Mode mode_ = Mode::None;
    TSkinPtr page_;
    TSkinImage* Image1 = nullptr;
    TDialogEdit* TntEditName = nullptr;
    TDialogEdit* TntEditExeName = nullptr;
    QString programStart_; // where the open dialog starts
    QString committedText_;
    ProfileExchangeBlock block_{};
    ProfileExchangeBlock* callerBlock_ = nullptr;
    LightSyncRecord syncRecord_{};
    TColourPanel* colourPanel_ = nullptr;
    QMenu* TntPopupMenuLightSyncEffect = nullptr;
};

// Tests answer the window through this hook: it runs once the window is up,
// inside its modal loop, and must close it.
void SetFormEditTestHook(std::function<void(TFormEdit*)> hook);

// The process-wide editor window, created on first use (or by start-up).
TFormEdit* FormEdit();
