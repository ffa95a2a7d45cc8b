// The start's pictures decoded ahead on a second thread: what a page gets
// through the preload is exactly what decoding the file gives, a picture is
// handed out once (a second request decodes anew), pictures the preload does
// not know are decoded as before, and nothing is handed out after the start.
#include "skin/Skin.h"
#include "skin/SkinPicturePreload.h"

#include <gtest/gtest.h>

namespace {

const QString kSkins = QStringLiteral(VX_BIN_DIR "/skins/");

QImage Decoded(const QString& path)
{
    Bitmap24Ptr bitmap = DecodeSkinPicture(path);
    return bitmap ? bitmap->wrap().copy() : QImage();
}

QImage Loaded(const QString& path)
{
    Bitmap24Ptr bitmap = LoadSkinBitmap(path);
    return bitmap ? bitmap->wrap().copy() : QImage();
}

} // namespace

TEST(SkinPicturePreloadTest, PagesGetWhatTheFilesDecodeTo)
{
    const QStringList files{QStringLiteral("skin_main.ini"), QStringLiteral("VX70LUM/skin_backlight.ini"),
                            QStringLiteral("VX70LUM/skin_keyboard.ini")};
    QStringList pictures = ScrollArrowPictures(kSkins);
    for (const QString& file : files)
        pictures += SkinPagePictures(kSkins, file);
    ASSERT_GE(pictures.size(), 12);
    std::vector<QImage> expected;
    for (const QString& path : pictures)
        expected.push_back(Decoded(path));

    TSkinPicturePreload preload(kSkins, files);
    // Asked for in another order than listed: some are ready, some under way, some not begun.
    for (qsizetype i = pictures.size() - 1; i >= 0; --i) {
        SCOPED_TRACE(pictures[i].toStdString());
        const std::optional<Bitmap24Ptr> taken = TSkinPicturePreload::Take(pictures[i]);
        ASSERT_TRUE(taken.has_value());
        ASSERT_TRUE(*taken);
        EXPECT_EQ((*taken)->wrap(), expected[size_t(i)]);
        EXPECT_FALSE(TSkinPicturePreload::Take(pictures[i]).has_value()) << "handed out twice";
        EXPECT_EQ(Loaded(pictures[i]), expected[size_t(i)]) << "a second request must decode anew";
    }
    const QString unknown = kSkins + QStringLiteral("VX70LUM/skin_performance_Normal.bmp");
    EXPECT_FALSE(TSkinPicturePreload::Take(unknown).has_value());
    EXPECT_EQ(Loaded(unknown), Decoded(unknown));
    preload.finish();
    EXPECT_FALSE(TSkinPicturePreload::Take(pictures.first()).has_value());
}

TEST(SkinPicturePreloadTest, AStartEndedEarlyDropsWhatWasNotAskedFor)
{
    const QStringList files{QStringLiteral("skin_main.ini"), QStringLiteral("VX70LUM/skin_assignment.ini")};
    const QStringList pictures = SkinPagePictures(kSkins, files.last());
    ASSERT_FALSE(pictures.isEmpty());
    {
        TSkinPicturePreload preload(kSkins, files);
    } // a second start that only hands over to the running copy ends here
    EXPECT_FALSE(TSkinPicturePreload::Take(pictures.first()).has_value());
    EXPECT_EQ(Loaded(pictures.first()), Decoded(pictures.first()));
}
