// Names and roles of the skin set's elements for assistive tools: elements
// that show a picture only get a text of the tables, elements that open a
// menu are menu buttons.
#include "skin/SkinFocusInternal.h"
#include "texts/TextTables.h"

#include <QAccessible>
#include <QRegularExpression>
#include <array>

namespace {

// ElementAccessName looks rows up by exact, case-sensitive name. A plain row outranks the
// element's own caption; a row with belowCaption set serves only when no caption can be used.
struct PictureName {
    const char* element;
    TextId text;
    bool belowCaption = false; // the element shows a caption on some pages: the caption names it there
};

// The size must keep step with the rows: one row too many does not compile, while a size left too
// large adds rows whose element is null.
constexpr std::array<PictureName, 22> kPictureNames = {{
    {"Min", TextId::Minimise},
    {"Exit", TextId::Close},
    {"Help", TextId::Help},
    {"Prev Device Page", TextId::PreviousDevice},
    {"Next Device Page", TextId::NextDevice},
    {"Device Image", TextId::DevicePicture},
    {"Update Tool", TextId::CheckForUpdates},
    {"BUTTON_New", TextId::NewMacro},
    {"BUTTON_Delete", TextId::DeleteMacro},
    {"BUTTON_Copy", TextId::Copy},
    {"BUTTON_ImportMacro", TextId::Import},
    {"BUTTON_ExportMacro", TextId::Export},
    {"Insert_Delay", TextId::InsertDelay},
    {"Macro_Item_Delete", TextId::Delete},
    {"Macro_Item_Delete_All", TextId::DeleteAll},
    {"Macro_Item_Up", TextId::ActionUp},
    {"Macro_Item_Down", TextId::ActionDown},
    {"BUTTON_Record_Start", TextId::StartRecording},
    {"BUTTON_Record_Stop", TextId::Stop},
    {"browser", TextId::Browse},
    {"Import", TextId::Import, true},
    {"Export", TextId::Export, true},
}};

const QStringList& MenuElements()
{
    static const QStringList names = [] {
        QStringList list = {"Device Select Popup", "Profile Select", "Language", "Backlight Effect",
                            "Side Backlight Effect", "Macro_Select", "Insert Mode Select", "btn"};
        // Adds "Macro Button1" to "Macro Button10". OpensMenu compares whole names, so a further
        // key needs a higher bound here.
        for (int g = 1; g <= 10; ++g)
            list << QStringLiteral("Macro Button%1").arg(g);
        return list;
    }();
    return names;
}

// "MacroLabel3" and "Macro Button3" belong to the G3 key.
int MacroKeyOf(const QString& element)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:MacroLabel|Macro Button)(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(element);
    // 0 stands for no key, which lets callers test the result directly: "Macro Button12" gives 12,
    // "MacroLabel" without digits gives 0.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString Plain(QString caption)
{
    // A doubled ampersand is a literal one, so it is parked as \x01 while the single marks are
    // removed: "Cut && &Paste" becomes "Cut & Paste". The final simplified() also makes a caption
    // of blanks count as empty.
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption.simplified();
}

// The caption of the label the skin set puts beside an element.
QString LabelCaption(const TSkin* page, const QString& element)
{
    if (!page)
        return {};
    // For "Language" this tries "Language Caption" on the whole page first, then "Caption
    // Language". A label with an empty caption is passed over and the search goes on.
    for (const QString& label : {element + QLatin1String(" Caption"), QLatin1String("Caption ") + element})
        for (const auto& other : page->buttons)
            if (other->name == label && !Plain(other->caption).isEmpty())
                return Plain(other->caption);
    return {};
}

} // namespace

namespace {

const PictureName* FindPictureName(const QString& element)
{
    for (const PictureName& p : kPictureNames)
        if (element == QLatin1String(p.element))
            return &p;
    return nullptr;
}

} // namespace

bool OpensMenu(const QString& element)
{
    return MenuElements().contains(element);
}

QString ElementAccessName(const TSkin* page, const TSkinButton* b)
{
    // The first source that yields text wins, so the order of these tests is the rule; moving one
    // changes what is announced.
    if (!b->access.name.isEmpty())
        return b->access.name;
    const PictureName* picture = FindPictureName(b->name);
    if (picture && !picture->belowCaption)
        return GetText(picture->text);
    // A spin box's caption is its value: its label names it.
    if (const QString caption = Plain(b->caption); !caption.isEmpty() && b->kind != KIND_SPIN)
        return caption;
    if (picture)
        return GetText(picture->text);
    if (const QString label = LabelCaption(page, b->name); !label.isEmpty())
        return label;
    if (const int key = MacroKeyOf(b->name))
        return QStringLiteral("G%1").arg(key);
    if (!b->hintText.isEmpty())
        return b->hintText;
    return b->name;
}

QString ElementAccessDescription(const TSkinButton* b)
{
    if (!b->access.description.isEmpty())
        return b->access.description;
    // A captioned macro element is normally named by its caption, so its key goes here; without a
    // caption the key can already be the name.
    if (const int key = MacroKeyOf(b->name); key && !b->caption.isEmpty())
        return QStringLiteral("G%1").arg(key);
    return b->hintText;
}

int ElementAccessRole(const TSkinButton* b)
{
    // A role of 0 or more set on the element overrides whatever would be derived below.
    if (b->access.role >= 0)
        return b->access.role;
    // The kind decides first; only kinds without a case here go on to the menu names and the label
    // test.
    switch (b->kind) {
    case KIND_TOGGLE: return b->group >= 0 ? QAccessible::RadioButton : QAccessible::CheckBox;
    case KIND_SPIN: return QAccessible::SpinBox;
    case KIND_SLIDER: return QAccessible::Slider;
    case KIND_PROGRESS: return QAccessible::ProgressBar;
    case KIND_PICTURE:
    case KIND_TINT: return QAccessible::Graphic;
    case KIND_SWATCH: return QAccessible::Button;
    default: break;
    }
    if (OpensMenu(b->name))
        return QAccessible::ButtonMenu;
    // A caption that takes no clicks is a label.
    if (!b->enabled && b->hitFollowsCaption)
        return QAccessible::StaticText;
    return QAccessible::Button;
}
