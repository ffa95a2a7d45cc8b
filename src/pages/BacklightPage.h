#pragma once
// The backlight page: effect or painted keys, side light, basic colours with
// the colour preview, colour field and hue bar, brightness and speed.
#include "dialogs/ColourField.h"
#include "skin/Skin.h"
#include "texts/TextId.h"

#include <QPointer>
#include <memory>

class QMenu;
class TClassDevice5172;
class TKeyboardPages;
class TKeyboardPicture;
class TSkinMenu;
struct DeviceSettings;
class IMainWindow;
struct ProfileRecord;

class TBacklightPage {
public:
    TBacklightPage(TKeyboardPages& pages, TKeyboardPicture& picture);
    ~TBacklightPage();

    void Build(TSkin* page, QWidget* form);
    void ApplyTexts();
    void Refresh();
    void OnClick(TSkin* page, const QString& name);

    QMenu* EffectMenu() const;
    QMenu* SideMenu() const;
    TColourField* ColourField() const { return colourField_; }
    TColourHueBar* HueBar() const { return hueBar_; }

    // Effect table: code and name text of entry j = group * 3 + variant.
    static int EffectCode(int group, int variant);
    // The code of the effect the settings choose (group 0 for a group out of range).
    static int CurrentEffect(const DeviceSettings& settings);
    static TextId EffectNameText(int code);
    static TextId SideEffectText(int sideEffect);
    // (group, variant) of an effect code; false for an unknown code.
    static bool GroupOf(int code, int& group, int& variant);
    static bool EffectHasSpeed(int code);
    static bool EffectHasColour(int code);
    // Basic colour 0..7 as 0x00BBGGRR; NO_COLOUR for 8 (multicoloured / unlit).
    static uint32_t BasicColour(int index);
    // The basic colour 0..7 the keyboard can show for a colour picked on the
    // colour field: white for weak saturation, else the nearest hue.
    static int NearestBasicColour(int hue, int saturation);
    // The basic colour the page shows for a record: the painting colour in
    // user mode, else the effect's; -1 when the effect has none.
    static int ShownColourIndex(const ProfileRecord& record);

private:
    TSkin* Page() const;
    void FillMenus();
    void PopupEffectMenu(TSkin* page);
    void PopupSideMenu(TSkin* page);
    void OnSwatchClick(int index);
    // The colour preview, its number edits, the colour field and hue bar.
    void RefreshColourPreview(uint32_t colour);
    void ShowColourControls(bool show);
    void BuildColourField(QWidget* form);
    void OnColourPicked(int basic);
    void EndColourPick();
    void ShowColourOnField(uint32_t colour);
    void ConnectColourEdits();
    void OnColourEditChanged(int channel, const QString& text);

    TKeyboardPages& pages_;
    TKeyboardPicture& picture_;
    TClassDevice5172& device_;
    IMainWindow& main_;
    std::unique_ptr<TSkinMenu> effectMenu_;
    std::unique_ptr<TSkinMenu> sideMenu_;
    QPointer<TColourField> colourField_;
    QPointer<TColourHueBar> hueBar_;
    bool colourEditsConnected_ = false;
    bool settingColourEdits_ = false;
    // While a button is down on the field, the marker follows the mouse, not the preview.
    bool pickingColour_ = false;
};
