#include "platform/scan/Scanner.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tov::scan;

// A page with a plain border loses exactly the border; a page that is all border, or whose
// border is a little off-white beyond the tolerance, keeps its size.
TEST(Scanner, CropBorderCutsThePlainEdgesOnly)
{
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).fillRect(QRect(5, 7, 10, 3), Qt::black);
    const QImage cropped = cropBorder(page, Qt::white, 0);
    EXPECT_EQ(cropped.size(), QSize(10, 3));
    EXPECT_EQ(cropped.pixelColor(0, 0), QColor(Qt::black));

    QImage blank(20, 20, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(cropBorder(blank, Qt::white, 0).size(), QSize(20, 20));

    QImage greyish(20, 20, QImage::Format_RGB32);
    greyish.fill(QColor(250, 250, 250));
    greyish.setPixelColor(10, 10, Qt::black);
    EXPECT_EQ(cropBorder(greyish, Qt::white, 0).size(), QSize(20, 20));
    EXPECT_EQ(cropBorder(greyish, Qt::white, 5).size(), QSize(1, 1));
    EXPECT_TRUE(cropBorder(QImage(), Qt::white, 0).isNull());
}

// SANE's own test backend stands in for a scanner: its sources are listed, a page comes at
// the asked resolution, its colour modes are offered, and an unknown source is an error.
TEST(Scanner, SaneTestBackendGivesAPage)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1")) &&
        !QFile::exists(QStringLiteral("/usr/lib/sane/libsane-test.so.1")))
        GTEST_SKIP() << "SANE's test backend is not installed";
    static QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QFile dll(config.filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));

    const QStringList sources = scanner().sources();
    ASSERT_FALSE(sources.isEmpty());
    EXPECT_TRUE(sources.first().startsWith(QStringLiteral("test"))) << sources.join(u',').toStdString();
    AcquireSettings settings;
    settings.resolution = 100;
    const QImage page = scanner().acquire(sources.first(), settings);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), 100);
    EXPECT_GT(page.height(), 100);
    EXPECT_EQ(page.dotsPerMeterX(), int(100 / 0.0254 + 0.5));
    EXPECT_TRUE(scanner().choices(sources.first()).modes.contains(QStringLiteral("Color")));
    settings.mode = QStringLiteral("Color");
    EXPECT_FALSE(scanner().acquire(sources.first(), settings).isNull());
    EXPECT_THROW(scanner().acquire(QStringLiteral("yok:0"), settings), ScanError);
}
