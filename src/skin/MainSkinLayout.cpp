/*
 * Builds the main page from its skin file and turns clicks on it into action or tab numbers. Build
 * creates and places the page, passes the corner of the "Page Pos" marker to the device-page
 * callback, looks up the tabs, fills the profile menu and then applies the caption tables. Each
 * click goes through OnClick, which matches the element's name against the two name lists. Release
 * drops the page together with the pointers into it.
 */
#include "skin/MainSkinLayout.h"

#include "texts/TextTables.h"
#include "skin/SkinKinds.h"
#include "skin/SkinColours.h"
#include "util/ProcessState.h"

#include <QMenu>

namespace {
using namespace skin_colour;


// One size and style shared by four state colours, in the order StateLooks takes them. The
// constants below fill it by position, so the fields must keep this order.
struct CaptionStyle {
    int size;
    uint8_t style;
    uint32_t normal, over, down, disabled;
};

constexpr CaptionStyle kLabelGrey{10, STYLE_BOLD, kGrey, kGrey, kGrey, kGrey};
constexpr CaptionStyle kLabelWhite{10, STYLE_BOLD, kWhite, kWhite, kWhite, kWhite};
constexpr CaptionStyle kLink{10, STYLE_BOLD, kGrey, kSilver, kRed, kGrey};
constexpr CaptionStyle kMenuButton{14, STYLE_BOLD, kGrey, kSilver, kRed, kDarkGrey};
constexpr CaptionStyle kTab{14, STYLE_BOLD, kGrey, kSilver, kWhite, kDarkGrey};
constexpr CaptionStyle kButton{12, STYLE_BOLD, kGrey, kSilver, kWhite, kDarkGrey};

// Works on a copy, so the shared constant stays as it is: WithNormal(kButton, kYellow) is yellow
// at rest but keeps kButton's silver, white and dark grey for the other states.
CaptionStyle WithNormal(CaptionStyle s, uint32_t normal)
{
    s.normal = normal;
    return s;
}

// One table row, filled by position; the three flags at the end are easy to swap. The "Web" row
// ends in false, false, true: clickable, not wrapped, hit by its caption.
struct ElementStyle {
    const char* name;
    CaptionStyle style;
    int align;
    bool disabled;
    bool wordWrap;
    bool hitFollowsCaption;
};

void Apply(TSkin* page, const ElementStyle& e)
{
    const CaptionStyle& s = e.style;
    SetButtonTextStyle(page, QString::fromLatin1(e.name), QString(),
                       {.align = e.align,
                        .looks = StateLooks(s.size, s.style, s.normal, s.over, s.down, s.disabled),
                        .disabled = e.disabled,
                        .wordWrap = e.wordWrap,
                        .hitFollowsCaption = e.hitFollowsCaption});
}

} // namespace

const QStringList& TMainSkinLayout::ActionNames()
{
    // The position in this list is the action number passed to the click handler: "Min" is 0, "Ok"
    // is 2. Inserting a name in the middle renumbers those after it.
    static const QStringList names = {
        "Min", "Exit", "Ok", "Apply", "Cancel", "Help", "Web", "Page Pos", "Language", "Prev Device Page",
        "Next Device Page", "Profile Select", "Profile Management", "Update Tool", "Device Select Popup",
        "RESET DEFAULT", "Reset", "Import", "Export", "Light Sync", "Update Button",
    };
    return names;
}

const QStringList& TMainSkinLayout::TabNames()
{
    // Must hold at least kTabCount names, because Build and StyleElements index it up to that
    // count.
    static const QStringList names = {"Page1", "Page2", "Page3", "Page4"};
    return names;
}

void TMainSkinLayout::Release()
{
    // The page owns its elements, so the raw pointers in tabs_ must go with it. pagePos_ keeps its
    // old value, which is why hasPagePos_ is cleared.
    page_.reset();
    tabs_ = {};
    hasPagePos_ = false;
}

void TMainSkinLayout::OnClick(TSkin*, TSkinButton* button)
{
    // The page also calls with a null element, when a rubber-band selection ends.
    if (!button || !onButton_)
        return;
    // Actions are tried first: "Ok" reports (2, -1), "Page3" reports (-1, 2), and a name in
    // neither list reports (-1, -1).
    const int action = IndexOfName(button->name, ActionNames());
    const int tab = action < 0 ? IndexOfName(button->name, TabNames()) : -1;
    onButton_(action, tab, button);
}

bool TMainSkinLayout::Build(const BuildArgs& args)
{
    Release();
    onButton_ = args.onButton;
    // The click function captures this, so the layout must stay at the same address for as long as
    // the page lives.
    page_ = CreateSkin(skinDir, SkinFile(), args.form, args.image,
                       [this](TSkin* p, TSkinButton* b) { OnClick(p, b); }, 0, 0, 0, 0);
    if (!page_)
        return false;
    PlaceWindow(page_.get(), args.desktop, true, kWhite);

    // The marker only supplies a position, so it is read and then hidden. The callback runs before
    // the tabs are looked up, so tab() still returns null inside it.
    if (TSkinButton* pagePos = FindButton(page_.get(), QStringLiteral("Page Pos"))) {
        pagePos_ = QPoint(pagePos->main.rect.left, pagePos->main.rect.top);
        hasPagePos_ = true;
        SetButtonVisible(page_.get(), QStringLiteral("Page Pos"), false);
        if (args.buildDevicePages && !args.buildDevicePages(pagePos_))
            return false;
    }
    for (int i = 0; i < kTabCount; ++i)
        tabs_[i] = FindButton(page_.get(), TabNames()[i]);

    if (args.profileMenu)
        FillProfileMenu(args.profileMenu);
    StyleElements();
    // Follows StyleElements, whose row for this element passes disabled as false.
    SetButtonEnabled(page_.get(), QStringLiteral("Update Button"), false);
    MakePicture(page_.get(), QStringLiteral("Device Image"), QString());
    return true;
}

void TMainSkinLayout::FillProfileMenu(QMenu* menu)
{
    // Cleared before the check, so a skin without "Profile Select" leaves the menu empty rather
    // than with old entries.
    menu->clear();
    if (!FindButton(page_.get(), QStringLiteral("Profile Select")))
        return;
    for (int i = 0; i < 5; ++i) {
        QString caption = GetText(TextId::ProfileCaption) + QString::number(i + 1);
        caption.replace(u'&', QStringLiteral("&&")); // shown as typed, never as a shortcut
        QAction* action = menu->addAction(caption);
        // The data is zero-based while the caption counts from 1: the entry ending in 1 carries 0.
        action->setData(i);
    }
}

void TMainSkinLayout::StyleElements()
{
    TSkin* page = page_.get();
    const ElementStyle before[] = {
        {"Language", kLink, 0, false, false, false},
    };
    for (const ElementStyle& e : before)
        Apply(page, e);

    for (int i = 0; i < kTabCount; ++i) {
        const QString& name = TabNames()[i];
        MakeToggle(page, name, 0, false);
        SetButtonTextStyle(page, name, QString(),
                           {.looks = StateLooks(kTab.size, kTab.style, kTab.normal, kTab.over, kTab.down, kTab.disabled)});
        SetButtonAlwaysDraw(page, name, true);
        // Tabs start hidden and Build leaves them so; a caller has to show the ones it wants.
        SetButtonVisible(page, name, false);
    }

    // Rows with the disabled flag set are plain labels. Their styles use one colour for all four
    // states, so the text looks the same in each.
    const ElementStyle after[] = {
        {"Profile Select", kMenuButton, 0, false, true, false},
        {"Profile Management", kMenuButton, 0, false, true, false},
        {"Device Caption1", kLabelGrey, 0, true, true, true},
        {"Device Caption", kLabelGrey, 1, true, false, true},
        {"Page Caption", kLabelGrey, -1, true, false, true},
        // Its disabled look keeps the normal colour, white.
        {"Device Select Popup", CaptionStyle{14, STYLE_BOLD, kWhite, kSilver, kRed, kWhite}, 0, false, true, false},
        {"SW/FW Version", kLabelWhite, -1, true, true, true},
        {"SW Version", kLabelWhite, 0, true, true, true},
        {"HW Version", kLabelWhite, 0, true, false, true},
        {"Not Support Caption", CaptionStyle{14, STYLE_BOLD, kYellow, kYellow, kYellow, kYellow}, 0, true, true, true},
        {"Ok", kButton, 0, false, false, false},
        {"Apply", kButton, 0, false, false, false},
        {"Cancel", kButton, 0, false, false, false},
        {"Reset", kButton, 0, false, false, false},
        {"Import", kButton, 0, false, false, false},
        {"Export", kButton, 0, false, false, false},
        {"Update Tool", CaptionStyle{7, 0, kWhite, kWhite, kWhite, kWhite}, 0, false, false, false},
        {"Update Button", WithNormal(kButton, kYellow), 0, false, false, false},
        {"Light Sync", kTab, 0, false, true, false},
        {"RESET DEFAULT", kButton, 0, false, false, false},
        {"Web", kLink, 0, false, false, true},
    };
    for (const ElementStyle& e : after)
        Apply(page, e);
}
