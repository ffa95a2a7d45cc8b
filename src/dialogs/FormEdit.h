#pragma once
// The editor window: one borderless skinned modal window with several modes,
// each built from its own skin file - the text dialog (a program to launch or
// a string to type), the profile manager and light sync with its colour panel.
// The frame builds and runs the page; each mode is a class of its own
// (FormEditText.h, FormEditProfiles.h, FormEditLightSync.h).
#include "device/LightSync.h"
#include "dialogs/ProfileExchangeBlock.h"
#include "skin/MainWindowAccess.h"
#include "skin/Skin.h"
#include "texts/TextId.h"

#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class TColourPanel;
class TEditLightSyncMode;
class TEditProfileMode;
class TEditTextMode;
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

class TFormEdit : public QDialog {
    Q_OBJECT
public:
    enum class Mode { None, Text, ProfileManager, LightSync };

    // `main` may be null: the window is then centred on the primary screen.
    explicit TFormEdit(IMainWindow* main, QWidget* parent = nullptr);
    ~TFormEdit() override;

    // Launch-program and send-string dialog: 1 OK, 2 cancel.
    int RunTextDialog(const QString& skinFile, const QString& initialText, const QString& title, const QString& hint,
                      const QString& secondHint);
    // The text as last committed (after OK: the result).
    QString EditedText() const;

    // Profile names and programs on a copy of block; on 1 the block gets the copy.
    // An empty placement centres the window over the main window.
    int RunProfileManagerDialog(const QString& skinFile, ProfileExchangeBlock* block, const QRect& placement);

    // Light sync settings; on 1 the record holds the edited settings.
    int RunLightSyncDialog(const QString& skinFile, LightSyncRecord& record);
    // Devices came or went while light sync is open.
    void DevicesChanged(unsigned present, bool apply);

    TSkin* page() const { return page_.get(); }
    TDialogEdit* NameEdit() const { return TntEditName; }
    TDialogEdit* PathEdit() const { return TntEditExeName; }
    TColourPanel* ColourPanel() const { return colourPanel_; }
    const ProfileExchangeBlock& Block() const;
    const LightSyncRecord& SyncRecord() const;
    QMenu* EffectMenu() const { return TntPopupMenuLightSyncEffect; }

    // Page events, also driven by tests.
    void ClickElement(const QString& name);
    void ChooseEffect(int effect);

    void reject() override;

    // Tests choose the program through this; null for the real file dialog.
    void SetProgramChooser(std::function<QString(const QString& start)> chooser) { chooseProgram_ = std::move(chooser); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The modes build their pages in the frame and run it.
    friend class TEditTextMode;
    friend class TEditProfileMode;
    friend class TEditLightSyncMode;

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

    IMainWindow* main_;
    std::function<QString(const QString& start)> chooseProgram_;
    Mode mode_ = Mode::None;
    TSkinPtr page_;
    TSkinImage* Image1 = nullptr;
    TDialogEdit* TntEditName = nullptr;
    TDialogEdit* TntEditExeName = nullptr;
    QString programStart_; // where the open dialog starts
    TColourPanel* colourPanel_ = nullptr;
    QMenu* TntPopupMenuLightSyncEffect = nullptr;
    std::unique_ptr<TEditTextMode> text_;
    std::unique_ptr<TEditProfileMode> profiles_;
    std::unique_ptr<TEditLightSyncMode> lightSync_;
};

// Tests answer the window through this hook: it runs once the window is up,
// inside its modal loop, and must close it.
void SetFormEditTestHook(std::function<void(TFormEdit*)> hook);

// The process-wide editor window: the one the main window made, or one
// without a main window made on first use.
TFormEdit* FormEdit();
