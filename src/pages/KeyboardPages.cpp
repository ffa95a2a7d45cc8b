#include "pages/KeyboardPages.h"

#include "keyboard/ClassDevice5172.h"
#include "keyboard/ProfileFiles.h"
#include "pages/AssignmentPage.h"
#include "pages/BacklightPage.h"
#include "pages/KeyboardPicture.h"
#include "pages/PerformancePage.h"
#include "platform/KeyRepeat.h"
#include "skin/SkinKinds.h"

namespace {
const char* const kPageFiles[] = {
    "VX70LUM/skin_performance.ini",
    "VX70LUM/skin_backlight.ini",
    "VX70LUM/skin_assignment.ini",
};
} // namespace

QStringList TKeyboardPages::SkinFiles()
{
    QStringList files;
    for (int j = 0; j < kKeyboardPageCount; ++j) {
        files.append(QString::fromLatin1(kPageFiles[j]));
        if (j == kBacklightPage)
            files.append(TKeyboardPicture::SkinFile());
    }
    return files;
}

class TSkinDevicePage : public TDevicePage {
public:
    explicit TSkinDevicePage(TSkinPtr skin) : skin_(std::move(skin)) {}
    void BringToFront() override { BringImageToFront(skin_.get()); }
    void Repaint() override { RefreshButtons(skin_.get(), QString(), false); }
    void ApplyFont(const QString& fontName, int charset) override { SetSkinFont(skin_.get(), fontName, charset, true); }
    TSkin* skin() const { return skin_.get(); }

private:
    TSkinPtr skin_;
};

TKeyboardPages::TKeyboardPages(TClassDevice5172& device, IMainWindow& main)
    : device_(device), main_(main), picture_(std::make_unique<TKeyboardPicture>(*this)),
      performance_(std::make_unique<TPerformancePage>(*this)),
      backlight_(std::make_unique<TBacklightPage>(*this, *picture_)),
      assignment_(std::make_unique<TAssignmentPage>(*this))
{
    editFollower_ = Edits().Follow(ProfileEdits::Stage::Show, [this](const ProfileChange& change) { ShowEdit(change); });
}

TKeyboardPages::~TKeyboardPages()
{
    Edits().Unfollow(editFollower_);
    if (device_.WindowSide() == this)
        device_.SetWindowSide(nullptr);
}

TSkin* TKeyboardPages::Page(int index) const
{
    if (index < 0 || index >= kPageCount)
        return nullptr;
    auto* page = dynamic_cast<TSkinDevicePage*>(device_.pageSkins[index].get());
    return page ? page->skin() : nullptr;
}

TSkin* TKeyboardPages::Picture() const { return picture_->Skin(); }
TColourField* TKeyboardPages::ColourField() const { return backlight_->ColourField(); }
TColourHueBar* TKeyboardPages::HueBar() const { return backlight_->HueBar(); }
QMenu* TKeyboardPages::EffectMenu() const { return backlight_->EffectMenu(); }
QMenu* TKeyboardPages::SideMenu() const { return backlight_->SideMenu(); }
int TKeyboardPages::CurrentEffect(const DeviceSettings& settings) { return TBacklightPage::CurrentEffect(settings); }
int TKeyboardPages::NearestBasicColour(int hue, int saturation) { return TBacklightPage::NearestBasicColour(hue, saturation); }

void TKeyboardPages::SetKeyColour(ProfileRecord& record, int key, int value) { picture_->SetKeyColour(record, key, value); }
int TKeyboardPages::KeyColour(const ProfileRecord& record, int key) const { return picture_->KeyColour(record, key); }
int TKeyboardPages::MatrixCodeOf(int key) const { return picture_->MatrixCodeOf(key); }

ProfileRecord* TKeyboardPages::SelectedRecord() const
{
    const int selected = device_.selectedProfile;
    return selected >= 0 && selected < kProfileCount ? &device_.Profiles().records[size_t(selected)] : nullptr;
}

ProfileEdits& TKeyboardPages::Edits() const { return device_.Profiles().edits; }

// --- building ---

int TKeyboardPages::BuildPages(const QString& skinFolder, QWidget* form, int left, int top)
{
    picture_->Reset();
    int built = 0;
    for (int j = 0; j < kKeyboardPageCount; ++j) {
        TSkinPtr skin = CreateSkin(skinFolder, QString::fromLatin1(kPageFiles[j]), form,
                                   [this](TSkin* p, TSkinButton* b) { OnPageClick(p, b); }, left, top, 0, 0);
        if (!skin)
            return 0;
        skin->windowDrag = false;
        TSkin* page = skin.get();
        device_.SetPage(j, std::make_unique<TSkinDevicePage>(std::move(skin)));
        built |= 1 << j;
        switch (j) {
        case kPerformancePage: performance_->Build(page); break;
        case kBacklightPage:
            backlight_->Build(page, form);
            picture_->Build(page, form, skinFolder, left, top);
            break;
        case kAssignmentPage: assignment_->Build(page); break;
        }
    }
    ApplyTexts();
    return built;
}

// --- texts and values ---

void TKeyboardPages::ApplyTexts()
{
    performance_->ApplyTexts();
    backlight_->ApplyTexts();
    assignment_->ApplyTexts();
    ApplyPageAccess();
    RefreshPages();
}

void TKeyboardPages::RefreshPages()
{
    RefreshSettingsControls();
    // The shown profile's repeat, for the test field, until it is applied or discarded.
    if (const ProfileRecord* record = SelectedRecord()) {
        SetWindowsRepeatDelay(record->repeatDelay, false);
        SetWindowsRepeatSpeed(record->repeatRate, false);
    }
}

void TKeyboardPages::RefreshSettingsControls()
{
    performance_->Refresh();
    backlight_->Refresh();
    assignment_->Refresh();
}

// Sliders and toggles already show their new position; what the pages derive
// from an edit is drawn anew.
void TKeyboardPages::ShowEdit(const ProfileChange& change)
{
    const ProfileRecord* record = SelectedRecord();
    if (!record || change.profile != device_.selectedProfile)
        return;
    if (change.parts & (kPartLighting | kPartPaintColour))
        backlight_->Refresh();
    if (change.parts & (kPartRepeatDelay | kPartRepeatRate))
        performance_->RefreshRepeatCaptions(*record);
    if (change.parts & kPartRepeatDelay)
        SetWindowsRepeatDelay(record->repeatDelay, false);
    if (change.parts & kPartRepeatRate)
        SetWindowsRepeatSpeed(record->repeatRate, false);
    if (change.parts & kPartKeySlot)
        assignment_->ShowKeyCaption(change.key);
}

// --- page events ---

void TKeyboardPages::OnPageClick(TSkin* page, TSkinButton* button)
{
    if (!page || !button || !SelectedRecord())
        return;
    const QString name = button->name;
    if (page == Page(kPerformancePage))
        performance_->OnClick(page, name);
    else if (page == Page(kBacklightPage))
        backlight_->OnClick(page, name);
    else if (page == Page(kAssignmentPage))
        assignment_->OnClick(page, name);
}

// --- the keyboard picture ---

void TKeyboardPages::RefreshPicture(bool read) { picture_->Refresh(read); }

void TKeyboardPages::ClearKeySelection() { picture_->ClearKeySelection(); }

void TKeyboardPages::OnPageShown(int page)
{
    if (page == kPerformancePage)
        performance_->PlaceRepeatTestEdit();
    if (page == kBacklightPage)
        backlight_->Refresh();
    BringImageToFront(picture_->Skin());
}

// --- requests passed on to the main window ---

void TKeyboardPages::LockControls(bool lock)
{
    main_.SetUiEnabled(!lock);
}

// --- the system key repeat ---

bool TKeyboardPages::MaySetSystemRepeat() const { return device_.IsConnected() && device_.versionSupported; }

// "persistent" only says whether Windows writes the user profile; the X
// server's repeat lasts for the session either way.
void TKeyboardPages::SetWindowsRepeatDelay(int value, bool /*persistent*/)
{
    int delay = -1, speed = -1;
    if (MaySetSystemRepeat() && GetSystemRepeat(delay, speed) && delay != value)
        SetSystemRepeatDelay(value);
}

void TKeyboardPages::SetWindowsRepeatSpeed(int value, bool /*persistent*/)
{
    int delay = -1, speed = -1;
    if (MaySetSystemRepeat() && GetSystemRepeat(delay, speed) && speed != value)
        SetSystemRepeatSpeed(value);
}

void TKeyboardPages::ApplyRepeatSettings(int profile)
{
    if (profile < 0 || profile >= kProfileCount)
        return;
    const ProfileRecord& record = device_.Profiles().records[size_t(profile)];
    device_.Profiles().rememberedRepeatDelay = record.repeatDelay;
    device_.Profiles().rememberedRepeatRate = record.repeatRate;
    SetWindowsRepeatDelay(record.repeatDelay, true);
    SetWindowsRepeatSpeed(record.repeatRate, true);
}

void TKeyboardPages::RestoreRepeatSettings()
{
    if (device_.Profiles().rememberedRepeatDelay < 0 || device_.Profiles().rememberedRepeatRate < 0)
        return;
    SetWindowsRepeatDelay(device_.Profiles().rememberedRepeatDelay, false);
    SetWindowsRepeatSpeed(device_.Profiles().rememberedRepeatRate, false);
}

void TKeyboardPages::PostDeviceAction(int wParam)
{
    main_.PostDeviceAction(wParam);
}

bool TKeyboardPages::IsMainWindowVisible() const { return main_.IsWindowVisible(); }

bool TKeyboardPages::CanRefreshPictureNow() const
{
    if (!IsMainWindowVisible()) {
        // The picture is off screen: the snapshot timer rests until the window
        // shows again (showing it reloads the device, which restarts the timer).
        device_.SnapshotTimer().stop();
        return false;
    }
    return picture_->Skin() && main_.IsShowing(&device_);
}

void TKeyboardPages::PlaceOnElement(TSkin* page, const QString& element, QWidget* control) const
{
    main_.PlaceOnElement(page, element, control, false, 0xFFFFFF, IMainWindow::kElementColours);
}
