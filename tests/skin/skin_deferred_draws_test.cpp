// Draws deferred while a start builds its windows: a page made meanwhile
// ends up exactly as if every draw had been made at once, pages destroyed
// meanwhile are left alone, and a window shown ends the deferral first.
#include "SkinFixture.h"
#include "skin/SkinDeferredDraws.h"

#include <cstring>

using namespace skintest;

namespace {

const QStringList kElements{"A, 10,10,20,10", "B, 40,10,20,10", "C, 10,30,20,10", "D, 40,30,20,10"};

struct Page {
    QWidget form;
    TSkinPtr skin;

    explicit Page(const SkinFolder& dir)
    {
        form.resize(80, 60);
        skin = CreateSkin(dir.folder(), "page.ini", &form, nullptr, [](TSkin*, TSkinButton*) {}, 0, 0, 0, 0);
    }
    // What a start does to its pages: texts, a disabled and a hidden element.
    void change() const
    {
        SetButtonText(skin.get(), "A", QStringLiteral("Text"));
        SetButtonEnabled(skin.get(), "B", false);
        SetButtonVisible(skin.get(), "C", false);
        SetButtonText(skin.get(), "A", QStringLiteral("Other text"));
    }
    bool sameAs(const Page& other) const
    {
        const Bitmap24& a = *skin->workBitmap;
        const Bitmap24& b = *other.skin->workBitmap;
        return a.byteCount() == b.byteCount() && std::memcmp(a.bits(), b.bits(), a.byteCount()) == 0;
    }
};

} // namespace

TEST(SkinDeferredDraws, APageMadeWhileDeferredEndsAsIfDrawnAtOnce)
{
    SkinFolder dir;
    dir.writeLooks(80, 60);
    dir.writePage(SkinFolder::looksLines(), kElements);
    Page drawn(dir);
    ASSERT_TRUE(drawn.skin);
    drawn.change();

    BeginDeferredDraws();
    Page deferred(dir);
    auto gone = std::make_unique<Page>(dir);
    ASSERT_TRUE(deferred.skin && gone->skin);
    deferred.change();
    gone->change();
    EXPECT_EQ(deferred.skin->workBitmap->colourAt(45, 15), kNormal) << "drawn before the deferral ended";
    gone.reset(); // a page destroyed meanwhile is not drawn at the end
    EndDeferredDraws();

    EXPECT_EQ(deferred.skin->workBitmap->colourAt(45, 15), kDisable);
    EXPECT_EQ(deferred.skin->workBitmap->colourAt(15, 35), kHide);
    EXPECT_TRUE(deferred.sameAs(drawn));
    // Draws after the end are made at once again.
    SetButtonEnabled(deferred.skin.get(), "D", false);
    EXPECT_EQ(deferred.skin->workBitmap->colourAt(45, 35), kDisable);
}

TEST(SkinDeferredDraws, AWindowShownEndsTheDeferralBeforeItIsPainted)
{
    SkinFolder dir;
    dir.writeLooks(80, 60);
    dir.writePage(SkinFolder::looksLines(), kElements);
    Page drawn(dir);
    drawn.change();

    BeginDeferredDraws();
    Page deferred(dir);
    deferred.change();
    EXPECT_FALSE(deferred.sameAs(drawn));
    QWidget message; // any window, say a message box asking during the start
    message.show();
    EXPECT_TRUE(deferred.sameAs(drawn));
    EndDeferredDraws(); // the start's own end finds nothing left
    EXPECT_TRUE(deferred.sameAs(drawn));
}
