// The rendered skin set, read with the program's own skin reader: every page
// the program opens exists, holds every element the program looks up, and its
// pictures fit together.
#include "skin/Skin.h"
#include "skin/SkinKinds.h"
#include "util/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegion>
#include <QTextStream>
#include <QWidget>
#include <gtest/gtest.h>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

const QString kSkinDir = QStringLiteral(VX_BIN_DIR "/skins/");
// White reads the same in 0x00RRGGBB and 0x00BBGGRR order, so the byte order of a colour does not
// matter here.
constexpr uint32_t kWhite = 0xFFFFFF;

// manifest.txt: "[page]" lines, then one element name per line.
std::map<QString, QStringList> ReadManifest()
{
    std::map<QString, QStringList> pages;
    QFile file(QStringLiteral(VX_SOURCE_DIR "/skins-src/manifest.txt"));
    // An unreadable manifest gives an empty map, and ManifestNamesTwentyOnePages then fails with 0
    // instead of 21.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    QTextStream in(&file);
    QString page;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Names before the first header are dropped because page is still empty. A header with no
        // names under it makes no entry, since only a name line touches the map; a header met
        // twice adds to the same list.
        if (line.startsWith('[') && line.endsWith(']'))
            page = line.mid(1, line.size() - 2);
        else if (!page.isEmpty())
            pages[page] << line;
    }
    return pages;
}

// GoogleTest evaluates this while registering the parameterized tests, before a test body runs, so
// it needs nothing that a test sets up. The map is sorted, so the pages come in key order.
std::vector<std::string> ManifestPages()
{
    std::vector<std::string> pages;
    for (const auto& [page, names] : ReadManifest())
        pages.push_back(page.toStdString());
    return pages;
}

// The tests declare the form before the page, so the page is destroyed first.
TSkinPtr OpenPage(const QString& file, QWidget* form)
{
    return CreateSkin(kSkinDir, file, form, TSkinEvent{}, 0, 0, 0, 0);
}

// A null bitmap gives the invalid QSize(-1, -1), which differs from the size of a real picture, so
// a picture that fails to load also fails the size comparison.
QSize SizeOf(const Bitmap24* bitmap)
{
    return bitmap ? QSize(bitmap->width(), bitmap->height()) : QSize();
}

QSize SizeOf(const Bitmap24Ptr& bitmap)
{
    return SizeOf(bitmap.get());
}

// Measures the element's outer rectangle, not its caption; a name the page does not hold gives the
// invalid size.
QSize ElementSize(TSkin* page, const QString& name)
{
    const TSkinButton* b = FindButton(page, name);
    return b ? QSize(b->elementRect.width(), b->elementRect.height()) : QSize();
}

// All three channels must be at or below the threshold: with 10, the colour (10, 10, 10) is dark
// and (11, 0, 0) is not.
bool IsDark(uint32_t c, int threshold)
{
    return ColourRed(c) <= threshold && ColourGreen(c) <= threshold && ColourBlue(c) <= threshold;
}

// Each parameter is a page path relative to the skin folder, taken from a manifest header, so a
// page added to the manifest is tested without a change here.
class SkinPageTest : public testing::TestWithParam<std::string> {
protected:
    QString Page() const { return QString::fromStdString(GetParam()); }
};

TEST_P(SkinPageTest, HoldsEveryElementTheProgramLooksUp)
{
    const QStringList names = ReadManifest()[Page()];
    // Without this check an empty list would let the loop below pass without looking up anything.
    ASSERT_FALSE(names.isEmpty());
    QWidget form;
    TSkinPtr page = OpenPage(Page(), &form);
    ASSERT_TRUE(page) << qPrintable(Page());
    // Missing names are gathered first, so one failure lists them all instead of stopping at the
    // first.
    QStringList missing;
    for (const QString& name : names)
        if (!FindButton(page.get(), name))
            missing << name;
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(", "));
}

TEST_P(SkinPageTest, EveryPictureLoadsAtThePageSize)
{
    const QString iniPath = kSkinDir + Page();
    const IniFile ini(iniPath);
    const QString folder = QFileInfo(iniPath).path() + '/';
    // Starts invalid, so the first picture loaded sets the size the others are held to. "Normal"
    // leads the key list and is therefore the reference.
    QSize normal;
    for (const char* key : {"Normal", "Over", "Down", "Disable", "Hide", "ColorMask", "Mask"}) {
        const QString file = ini.value("SCREEN", key);
        if (file.isEmpty()) {
            // every page has its five looks; colour and shape masks are optional
            EXPECT_TRUE(QString(key) == "ColorMask" || QString(key) == "Mask") << key;
            continue;
        }
        const Bitmap24Ptr picture = LoadSkinBitmap(folder + file);
        ASSERT_TRUE(picture) << qPrintable(file);
        if (normal.isEmpty())
            normal = SizeOf(picture);
        EXPECT_EQ(SizeOf(picture), normal) << qPrintable(file);
    }
    QWidget form;
    TSkinPtr page = OpenPage(Page(), &form);
    ASSERT_TRUE(page);
    for (int i = 0; i < ARROW_COUNT; ++i)
        EXPECT_TRUE(page->arrowBitmaps[i]) << "scroll arrow " << i << " (taken from the skin folder)";
}

// A window of its own is shaped by its mask alone: the region cuts the
// corners off but no element, and no colour key makes a swatch or a tinted
// key of that colour see-through.
TEST_P(SkinPageTest, WindowShapeComesFromTheMask)
{
    QWidget form;
    TSkinPtr page = OpenPage(Page(), &form);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->transparentColour);
    // A page without a shape mask is only checked for having no transparent colour.
    if (page->maskPath.isEmpty())
        return;
    const Bitmap24& normal = *page->normalBitmap;
    const QRegion region = MaskRegion(page->maskPath, kWhite);
    ASSERT_FALSE(region.isEmpty());
    // Two opposite corners are probed; the last pixel is at width - 1, height - 1.
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(normal.width() - 1, normal.height() - 1)));
    for (const auto& button : page->buttons) {
        const TRect r = button->elementRect;
        // Subtracting the region from the element's rectangle leaves just the pixels the mask cuts
        // away. One pixel outside the shape leaves a 1 x 1 remainder and fails.
        EXPECT_TRUE(QRegion(r.left, r.top, r.width(), r.height()).subtracted(region).isEmpty()) << qPrintable(button->name);
    }
    EXPECT_TRUE(PlaceWindow(page.get(), QRect(0, 0, 1920, 1080), true, kWhite));
}

TEST_P(SkinPageTest, SlidersKeepTheirThumbs)
{
    QWidget form;
    TSkinPtr page = OpenPage(Page(), &form);
    ASSERT_TRUE(page);
    // the slider elements of the pages; the thumb is a scroll-arrow picture
    // and is dropped when it does not fit the track
    for (const char* name : {"Repeat Delay", "Repeat Speed", "Brightness", "Speed", "red", "green", "blue",
                                "Light Speed TrackBar", "Light Bright TrackBar"}) {
        // The list joins the slider names of several pages, so names this page lacks are skipped.
        if (!FindButton(page.get(), name))
            continue;
        for (int side : {0, 1}) {
            MakeSlider(page.get(), name, {.minimum = 0, .maximum = 5, .value = 2, .thumbSide = side});
            // The element is looked up again after each MakeSlider, so hasThumb is read for the
            // side just set.
            const TSkinButton* slider = FindButton(page.get(), name);
            EXPECT_EQ(slider->hasThumb, 1) << name << " side " << side;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Manifest, SkinPageTest, testing::ValuesIn(ManifestPages()),
                         [](const testing::TestParamInfo<std::string>& paramInfo) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names: "VX70LUM/skin_keyboard.ini" becomes
                             // "VX70LUM_skin_keyboard_ini". Two pages must not become equal this
                             // way, as test names have to be unique. The cast matters because
                             // isalnum is undefined for negative char values.
                             std::string name = paramInfo.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(SkinSet, ManifestNamesTwentyOnePages)
{
    EXPECT_EQ(ReadManifest().size(), 21u); // with the no-keyboard window
    // The sum is 148. Names are kept in a list, so a line repeated in the manifest counts twice
    // and breaks the total.
    EXPECT_EQ(ReadManifest()["VX70LUM/skin_keyboard.ini"].size(), 126 + 1 + 5 + 16);
}

TEST(SkinSet, ScrollBarSpriteIsAnEightByThreeGridOf18PixelCells)
{
    const Bitmap24Ptr sprite = LoadSkinBitmap(kSkinDir + "ScrollBar.bmp");
    ASSERT_TRUE(sprite);
    // Eight columns of 18 pixels make 144, three rows of 18 make 54.
    EXPECT_EQ(SizeOf(sprite), QSize(144, 54));
}

TEST(SkinSet, ScrollArrowsHaveAKeyColourAroundTheThumb)
{
    QWidget form;
    TSkinPtr page = OpenPage("skin_message.ini", &form);
    ASSERT_TRUE(page);
    for (int i = 0; i < ARROW_COUNT; ++i) {
        const Bitmap24& arrow = *page->arrowBitmaps[i];
        // Counts the pixels that differ from the arrow's key colour. For an 18 x 18 arrow, 324
        // pixels in all, the count must lie between 109 and 323: enough picture to see, and at
        // least one key-coloured pixel.
        int opaque = 0;
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                opaque += arrow.colourAt(x, y) != page->arrowKeyColors[i];
        const int all = arrow.width() * arrow.height();
        EXPECT_GT(opaque, all / 3) << "arrow " << i;
        EXPECT_LT(opaque, all) << "arrow " << i;
    }
}

// The colour mask lets a key's tint colour its legend and glow, not the cap.
TEST(SkinSet, KeyboardColourMaskMarksPartOfEveryKeyAndLed)
{
    QWidget form;
    TSkinPtr page = OpenPage("VX70LUM/skin_keyboard.ini", &form);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->colorMaskBitmap);
    const Bitmap24& mask = *page->colorMaskBitmap;
    // Must hold before the loops below, which read the mask at coordinates taken from the page's
    // elements.
    ASSERT_EQ(SizeOf(page->colorMaskBitmap.get()), SizeOf(page->normalBitmap.get()));
    for (const auto& button : page->buttons) {
        const TRect r = button->elementRect;
        // A dark mask pixel counts as tinted. Each element needs at least one; a "KEY_" element
        // must also stay under two thirds of its area, so a 40 x 40 key may have at most 1065 of
        // 1600. Other elements, such as the LEDs, have no upper limit and may be tinted all over.
        int tinted = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                tinted += IsDark(mask.colourAt(x, y), 10);
        const int area = r.width() * r.height();
        EXPECT_GT(tinted, 0) << qPrintable(button->name);
        if (button->name.startsWith("KEY_")) {
            EXPECT_LT(tinted, area * 2 / 3) << qPrintable(button->name);
        }
    }
}

// Through the skin code: a lit key changes its legend and glow, not its cap.
TEST(SkinSet, KeyTintColoursLegendAndGlowOnly)
{
    QWidget form;
    TSkinPtr page = OpenPage("VX70LUM/skin_keyboard.ini", &form);
    ASSERT_TRUE(page);
    for (const char* name : {"KEY_A", "KEY_SPACE", "KEY_ENTER", "SIDE_LED1"}) {
        MakeTint(page.get(), name, 120);
        SetButtonColour(page.get(), name, MakeColour(0, 255, 0), 120, true);
        const TRect r = FindButton(page.get(), name)->elementRect;
        int changed = 0, changedOutsideMask = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                // The normal picture is the untouched reference: a pixel equal to it in the work
                // bitmap was not coloured.
                if (page->workBitmap->colourAt(x, y) == page->normalBitmap->colourAt(x, y))
                    continue;
                ++changed;
                // The same threshold of 10 as in the mask test above, so both tests agree on which
                // pixels may take the tint.
                changedOutsideMask += !IsDark(page->colorMaskBitmap->colourAt(x, y), 10);
            }
        // A 40 x 40 key must change in 81 to 1065 pixels: the lower bound catches a tint with
        // hardly any effect, the upper one a coloured cap. SIDE_LED1 has only the lower bound.
        EXPECT_GT(changed, r.width() * r.height() / 20) << name;
        EXPECT_EQ(changedOutsideMask, 0) << name;
        if (QString(name).startsWith("KEY_")) {
            EXPECT_LT(changed, r.width() * r.height() * 2 / 3) << name;
        }
    }
}

TEST(SkinSet, PastedPicturesMatchTheirElements)
{
    QWidget form;
    TSkinPtr main = OpenPage("skin_main.ini", &form);
    TSkinPtr macro = OpenPage("skin_macro_manager.ini", &form);
    ASSERT_TRUE(main && macro);
    // The size comes from the page itself, so moving to another element size in the skin means
    // rendering all six button pictures again.
    const QSize tool = ElementSize(main.get(), "Update Tool");
    for (const char* file : {"Main_UpdateToolButton_normal.bmp", "Main_UpdateToolButton_over.bmp",
                             "Main_UpdateToolButton_down.bmp", "Main_UpdateToolButton-1_normal.bmp",
                             "Main_UpdateToolButton-1_over.bmp", "Main_UpdateToolButton-1_down.bmp"})
        EXPECT_EQ(SizeOf(LoadSkinBitmap(kSkinDir + file)), tool) << file;
    EXPECT_EQ(SizeOf(LoadSkinBitmap(kSkinDir + "Macro_RepeatEdit.bmp")), ElementSize(macro.get(), "Edit_Times"));
    EXPECT_EQ(SizeOf(LoadSkinBitmap(kSkinDir + "Macro_DelayEdit.bmp")), ElementSize(macro.get(), "Edit_Fixed_Delay"));
    EXPECT_EQ(SizeOf(LoadSkinBitmap(kSkinDir + "VX70LUM/Device_Image.bmp")), ElementSize(main.get(), "Device Image"));
}

TEST(SkinSet, EventListIconsAndProgramIcons)
{
    // Sizes are compared exactly; note that the delay action is 17 x 17 while the other two
    // actions are 16 x 16.
    const std::pair<const char*, QSize> icons[] = {
        {"Macro_DeviceKeyboard.bmp", {36, 20}}, {"Macro_DeviceMouse.bmp", {36, 20}},
        {"Macro_DeviceDelay.bmp", {36, 20}},    {"Macro_ActionDown.bmp", {16, 16}},
        {"Macro_ActionUp.bmp", {16, 16}},       {"Macro_ActionDelay.bmp", {17, 17}},
    };
    for (const auto& [file, size] : icons)
        EXPECT_EQ(SizeOf(LoadSkinBitmap(kSkinDir + file)), size) << file;
    for (const char* file : {"Icon.ico", "IconUnplug.ico"}) {
        QImageReader reader(QStringLiteral(VX_BIN_DIR "/") + file);
        // The file must hold at least three images, and read() then proves that the first one
        // decodes, which the count alone does not.
        EXPECT_GE(reader.imageCount(), 3) << file;
        EXPECT_FALSE(reader.read().isNull()) << file;
    }
}

} // namespace
