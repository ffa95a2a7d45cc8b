// Icons are read like every other file: a pipe in place of one neither blocks
// nor gives an icon.
#include "image/IconFile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Feeds LoadIconFile a named pipe, a missing path, an empty file, 300 bytes of garbage and a PNG,
// and expects an icon from the PNG alone.
TEST(IconFile, APictureGivesAnIconAndAnythingElseNone)
{
    QTemporaryDir dir;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // The QFile closes when the lambda returns, so the bytes are on disk before LoadIconFile opens
    // the path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    const QString pipe = dir.filePath("Icon.ico");
    // Nothing opens this pipe for writing, so a plain blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(LoadIconFile(pipe).isNull());
    EXPECT_LT(clock.elapsed(), 2000) << "a pipe in place of the icon must not block";
    EXPECT_TRUE(LoadIconFile(dir.filePath("missing.ico")).isNull());
    EXPECT_TRUE(LoadIconFile(write("empty.ico", QByteArray())).isNull());
    EXPECT_TRUE(LoadIconFile(write("garbage.ico", QByteArray(300, 'g'))).isNull());
    // PNG bytes under an .ico name must still load, so the extension may not decide the format.
    const QIcon icon = LoadIconFile(write("picture.ico", png));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}
