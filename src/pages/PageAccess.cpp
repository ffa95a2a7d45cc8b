// What the keyboard's pages tell keyboard users and assistive tools: the Tab
// order of each page (column by column, as the panels read), names for the
// colour swatches, and the keyboard picture as one graphic.
#include "pages/KeyboardPages.h"

#include "skin/SkinKeyboard.h"
#include "texts/TextTables.h"

#include <array>

namespace {

// Texts of the basic colours 1..9, in swatch order.
constexpr std::array<TextId, 9> kSwatchTexts = {TextId::Red, TextId::Orange, TextId::Yellow, TextId::Green, TextId::Cyan, TextId::Blue, TextId::Purple, TextId::White, TextId::Multicoloured};

QStringList Numbered(const QString& prefix, int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << prefix.arg(i);
    return names;
}

} // namespace

void TKeyboardPages::ApplyPageAccess()
{
    if (TSkin* page = Page(kPerformancePage))
        SetTabOrder(page, {"Key Std Mode", "Key Game Mode", "Repeat Delay", "Repeat Speed", "Repeat Delay Test"});
    if (TSkin* page = Page(kBacklightPage)) {
        SetTabOrder(page, QStringList{"LightEffect", "Backlight Effect", "LightEffect UserMode", "Side Backlight Effect"} +
                              Numbered(QStringLiteral("Basic Color%1"), 1, 9) +
                              QStringList{"Color Preview R", "Color Preview G", "Color Preview B", "Brightness", "Speed"});
        for (int j = 1; j <= int(kSwatchTexts.size()); ++j)
            SetElementName(page, QStringLiteral("Basic Color%1").arg(j), GetText(kSwatchTexts[size_t(j - 1)]));
    }
    if (TSkin* page = Page(kAssignmentPage))
        SetTabOrder(page, Numbered(QStringLiteral("Macro Button%1"), 1, 10) +
                              QStringList{"G Mode On", "G Mode Off", "G Mode Option Dis Alt_Tab", "G Mode Option Dis Alt_F4",
                                          "G Mode Option Dis Shift_Tab", "G Mode Option Swap WASD"});
    MakePageGraphic(Picture(), GetText(TextId::KeyboardPicture), GetText(TextId::KeyboardPictureDescription));
}
