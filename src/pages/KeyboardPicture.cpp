// The keyboard picture: built over the backlight page, painted from the LED
// snapshot, and clicked or selected to paint keys in user mode.
#include "pages/KeyboardPicture.h"

#include "keyboard/ClassDevice5172.h"
#include "keyboard/KeyFunctionMenu.h"
#include "keyboard/ProfileFiles.h"
#include "pages/KeyboardPages.h"
#include "platform/WindowObscured.h"
#include "skin/SkinImage.h"
#include "skin/SkinKinds.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QWindow>

namespace {
constexpr uint32_t kStateLedColour = 0xF0CAA6; // A6 CA F0 as 0x00BBGGRR
constexpr int kMulticolour = 8;
const QString kPictureFile = QStringLiteral("VX70LUM/skin_keyboard.ini");

const char* const kStateLeds[] = {"STATE_LED_NUM_LOCK", "STATE_LED_CAPS_LOCK", "STATE_LED_SCROLL_LOCK",
                                  "STATE_LED_WIN_LOCK", "STATE_LED_BTL"};
const char* const kHiddenPictureKeys[] = {"KEY_G6", "KEY_G7", "KEY_G8", "KEY_G9", "KEY_G10", "KEY_SCROLL_FUNC",
                                          "KEY_PREV_TRACK", "KEY_PLAY_PAUSE", "KEY_NEXT_TRACK"};
constexpr int kSideLedCount = 16;

// Lock keys whose lights double as lock indicators: painting one overrides it.
struct LockKey {
    int matrixCode;
    uint8_t bit;
};
constexpr LockKey kLockKeys[] = {{1, 0x08}, {4, 0x02}, {86, 0x04}};

QString SideLedName(int j) { return QStringLiteral("SIDE_LED%1").arg(j); }

int BrightnessTint(int brightness)
{
    static constexpr int kTints[] = {0, 60, 80, 100, 120, 120};
    return brightness >= 0 && brightness <= 5 ? kTints[brightness] : 120;
}

bool ControlHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

int KeyIndex(const QString& name)
{
    for (int i = 0; i < kKeyListSize; ++i)
        if (name == QLatin1String(kKeyList[i]))
            return i;
    return -1;
}
} // namespace

TKeyboardPicture::TKeyboardPicture(TKeyboardPages& pages)
    : pages_(pages), device_(pages.Device())
{
}

void TKeyboardPicture::Reset()
{
    pictureLights_.clear();
    lightsGiven_.clear();
    picture_.reset();
}

void TKeyboardPicture::Build(TSkin* page, QWidget* form, const QString& skinFolder, int left, int top)
{
    const TSkinButton* pos = FindButton(page, QStringLiteral("Keyboard Pos"));
    if (!pos)
        return;
    SetButtonVisible(page, QStringLiteral("Keyboard Pos"), false);
    picture_ = CreateSkin(skinFolder, kPictureFile, form,
                          [this](TSkin* p, TSkinButton* b) { OnClick(p, b); }, left + pos->main.rect.left,
                          top + pos->main.rect.top, 0, 0);
    if (!picture_)
        return;
    TSkin* picture = picture_.get();
    // Dragging over the picture draws a selection rectangle; keys can be
    // selected only in user mode.
    picture->selectionMode = true;
    picture->selectionEnabled = false;
    for (int i = 0; i < kKeyListSize; ++i)
        MakeTint(picture, QString::fromLatin1(kKeyList[i]), 100);
    for (const char* name : kHiddenPictureKeys)
        MakeTint(picture, QString::fromLatin1(name), 100);
    for (const char* name : kStateLeds)
        MakeTint(picture, QString::fromLatin1(name), 100);
    for (int j = 1; j <= kSideLedCount; ++j)
        MakeTint(picture, SideLedName(j), 100);
    LinkButtons(picture, QStringLiteral("KEY_ENTER"), QStringLiteral("KEY_ENTER_EXT"), {.partnerAreaClicks = true});
    // Some 170 elements change here: set their flags, then draw the picture once.
    const auto set = [picture](const QString& name, uint8_t TSkinButton::*flag) {
        if (TSkinButton* button = FindButton(picture, name))
            button->*flag = 0;
    };
    for (const char* name : kHiddenPictureKeys)
        set(QString::fromLatin1(name), &TSkinButton::visible);
    for (const char* name : kStateLeds)
        set(QString::fromLatin1(name), &TSkinButton::visible);
    for (int j = 1; j <= kSideLedCount; ++j)
        set(SideLedName(j), &TSkinButton::visible);
    for (int i = 0; i < kKeyListSize; ++i)
        set(QString::fromLatin1(kKeyList[i]), &TSkinButton::enabled);
    RefreshButtons(picture, QString(), false);
    for (int i = 0; i < kKeyListSize; ++i)
        pictureLights_.push_back(FindButton(picture, QString::fromLatin1(kKeyList[i])));
    for (const char* name : kStateLeds)
        pictureLights_.push_back(FindButton(picture, QString::fromLatin1(name)));
    for (int j = 1; j <= kSideLedCount; ++j)
        pictureLights_.push_back(FindButton(picture, SideLedName(j)));
    lightsGiven_.assign(pictureLights_.size(), kNoLightGiven);
}

// --- painting from the snapshot ---

void TKeyboardPicture::Refresh(bool read)
{
    TSkin* picture = picture_.get();
    if (!picture || !device_.layoutValid || refreshingPicture_)
        return;
    // The snapshot timer's ticks pause while the picture is refreshed (the
    // read below lets events run); a flag rather than stopping and restarting
    // the timer, which costs as much again as an unchanged frame.
    refreshingPicture_ = true;
    const auto resume = qScopeGuard([this] { refreshingPicture_ = false; });
    // A snapshot read afresh is drawn only where it can be seen, though the
    // keyboard model keeps it all the same; the one at hand is drawn for a
    // window about to be shown, so its first frame shows the lights.
    if (!read || (device_.ReadLedSnapshot() && CanBeSeen())) {
        const KeyboardLayout& layout = device_.Layout();
        const int rows = layout.Rows(), columns = layout.Columns();
        const int b = rows * columns;
        const auto& snap = layout.ledSnapshot;
        const int selected = device_.selectedProfile >= 0 && device_.selectedProfile < kProfileCount
                                 ? device_.selectedProfile
                                 : 0;
        const int tint = BrightnessTint(device_.Profiles().records[size_t(selected)].deviceSettings.settings.brightness);
        for (int i = 0; i < kKeyListSize; ++i) {
            const int code = MatrixCodeOf(i);
            if (code < 0)
                continue;
            const int index = (code >> 3) + (code & 7) * columns;
            const uint32_t colour = snap[size_t(index)] | snap[size_t(b + index)] << 8 | snap[size_t(2 * b + index)] << 16;
            ShowLight(size_t(i), colour, tint);
        }
        for (size_t j = 0; j < std::size(kStateLeds); ++j)
            ShowLight(kKeyListSize + j, snap[3 * size_t(b) + j] ? kStateLedColour : 0, 120);
        for (int j = 0; j < kSideLedCount; ++j) {
            const size_t at = size_t(3 * b + 5 + j);
            ShowLight(kKeyListSize + std::size(kStateLeds) + size_t(j), snap[at] | snap[at + 16] << 8 | snap[at + 32] << 16, 120);
        }
        // Only the lights whose colour changed were drawn; nothing else is shown again.
        FlushImageNow(picture);
    }
}

// Nothing is drawn where nobody can see it: the window minimised, unmapped
// (on another workspace) or wholly covered. The lights keep what they were
// last given, so the first frame seen again draws every light that changed.
bool TKeyboardPicture::CanBeSeen() const
{
    const QWidget* window = picture_ && picture_->image ? picture_->image->window() : nullptr;
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && picture_->image->isVisible() && handle->isExposed() && !window->isMinimized()
           && !IsWindowFullyCovered(handle);
}

QString TKeyboardPicture::SkinFile() { return kPictureFile; }

// Most lights keep their colour from one snapshot to the next: they are passed
// over by what they were last given, without reading their elements.
void TKeyboardPicture::ShowLight(size_t light, uint32_t colour, int tint)
{
    const uint64_t given = uint64_t(colour) | uint64_t(uint32_t(tint)) << 32;
    if (light >= pictureLights_.size() || lightsGiven_[light] == given)
        return;
    lightsGiven_[light] = given;
    SetButtonColour(picture_.get(), pictureLights_[light], colour, tint, false);
}

// --- selecting and painting keys ---

void TKeyboardPicture::ClearKeySelection()
{
    if (!picture_)
        return;
    for (auto& button : picture_->buttons)
        button->on = 0;
    RefreshButtons(picture_.get(), QString(), false);
}

void TKeyboardPicture::EnableKeys(bool user)
{
    TSkin* picture = picture_.get();
    if (!picture)
        return;
    for (int i = 0; i < kKeyListSize; ++i)
        if (TSkinButton* key = FindButton(picture, QString::fromLatin1(kKeyList[i])))
            key->enabled = user;
    picture->selectionEnabled = user;
    if (!user) {
        device_.lockKeyOverrides = 0;
        ClearKeySelection();
    }
}

std::vector<int> TKeyboardPicture::SelectedKeys() const
{
    std::vector<int> keys;
    if (TSkin* picture = picture_.get())
        for (int i = 0; i < kKeyListSize; ++i)
            if (const TSkinButton* key = FindButton(picture, QString::fromLatin1(kKeyList[i])); key && key->on)
                keys.push_back(i);
    return keys;
}

void TKeyboardPicture::OnClick(TSkin* picture, TSkinButton* button)
{
    ProfileRecord* record = pages_.SelectedRecord();
    // The end of a rubber band only selects.
    if (!picture || !button || !record || !record->deviceSettings.settings.userMode)
        return;
    const int key = KeyIndex(button->name);
    if (key < 0)
        return;
    if (ControlHeld()) {
        button->on = !button->on;
        RefreshButtons(picture, button->name, false);
        return;
    }
    ClearKeySelection();
    const int userColour = record->userColour;
    const int value = KeyColour(*record, key) != 0 || userColour >= kMulticolour ? 0 : userColour + 1;
    pages_.Edits().SetKeyColours(device_.selectedProfile, {PaintedCode(key)}, value);
}

// The map holds each key's matrix code + 1; 0 (no key), 254, 255 and codes
// outside the keyboard's rows and columns name no light.
int TKeyboardPicture::MatrixCodeOf(int key) const
{
    if (key < 0 || key >= kKeyListSize)
        return -1;
    const KeyboardLayout& layout = device_.Layout();
    const int code = layout.keyMatrixMap[size_t(key)] - 1;
    if (code < 0 || code >= 254 || (code >> 3) >= layout.Columns() || (code & 7) >= layout.Rows())
        return -1;
    return code;
}

int TKeyboardPicture::PaintedCode(int key)
{
    const int code = MatrixCodeOf(key);
    for (const LockKey& lock : kLockKeys)
        if (code >= 0 && code == lock.matrixCode)
            device_.lockKeyOverrides |= lock.bit;
    return code;
}

void TKeyboardPicture::SetKeyColour(ProfileRecord& record, int key, int value) { record.SetKeyColour(PaintedCode(key), value); }

int TKeyboardPicture::KeyColour(const ProfileRecord& record, int key) const { return record.KeyColour(MatrixCodeOf(key)); }
