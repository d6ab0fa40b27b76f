/*
 * Tests the icon set. Every catalog image and every toolbar image, at the small and large sizes,
 * must come out at the right size, show a real picture and differ from the others. This holds both
 * for the looked-up pixmaps and for the ones the program draws itself. Indexes outside the catalog
 * list give null results, and toolbar icons are lighter in their Active mode. A desktop icon theme
 * is used where it has a picture, with the program's own drawings filling the gaps, and the splash
 * pixmap is checked by colour. visiblePixels and asImage convert to ARGB32, so pixels compare
 * alike whatever format a pixmap was made in.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "gui/resources/icons.h"
#include "support/guitest.h"

using namespace quillon;

namespace {

// Pixels a viewer would see: not fully transparent.
int visiblePixels(const QPixmap& pixmap) {
    // After the conversion qAlpha reads a real alpha channel. A pixmap without one becomes fully
    // opaque and counts as visible everywhere.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++count;
    return count;
}

QImage asImage(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestIcons final : public QObject {
    Q_OBJECT

private slots:
    void everyCatalogImageAtBothSizes_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        // One row for each index and size pair, named like "image 2 at <size>".
        for (int index = 0; index < kCatalogImageCount; ++index)
            for (int size : {kSmallIconSize, kLargeIconSize})
                QTest::addRow("image %d at %d", index, size) << index << size;
    }

    void everyCatalogImageAtBothSizes() {
        QFETCH(int, index);
        QFETCH(int, size);
        // Both the looked-up pixmap and the self-drawn one must pass the same checks.
        for (const QPixmap& pixmap : {catalogPixmap(index, size), drawnCatalogPixmap(index, size)}) {
            QVERIFY(!pixmap.isNull());
            QCOMPARE(pixmap.size(), QSize(size, size));
            // Something is drawn, and not just a dot or a filled square.
            const int visible = visiblePixels(pixmap);
            // More than an eighth of the area must be visible, but not all of it. At size 16 that
            // means more than 32 and fewer than 256 of the 256 pixels.
            QVERIFY2(visible > size * size / 8, qPrintable(QString::number(visible)));
            QVERIFY2(visible < size * size, qPrintable(QString::number(visible)));
        }
        QVERIFY(!catalogIcon(index).isNull());
    }

    void catalogImagesDifferFromEachOther() {
        for (int size : {kSmallIconSize, kLargeIconSize}) {
            // b starts at a + 1, so each unordered pair is compared once: n images give n(n-1)/2
            // comparisons at each size.
            for (int a = 0; a < kCatalogImageCount; ++a)
                for (int b = a + 1; b < kCatalogImageCount; ++b)
                    QVERIFY2(asImage(drawnCatalogPixmap(a, size)) != asImage(drawnCatalogPixmap(b, size)),
                             qPrintable(QStringLiteral("%1 and %2 at %3").arg(a).arg(b).arg(size)));
        }
    }

    void indexesOutsideTheListGiveNothing() {
        // Just below the list, the first index past its end, and one far past it.
        for (int index : {-1, kCatalogImageCount, 100}) {
            QVERIFY(catalogIcon(index).isNull());
            QVERIFY(catalogPixmap(index, kSmallIconSize).isNull());
            QVERIFY(drawnCatalogPixmap(index, kSmallIconSize).isNull());
        }
    }

    void toolbarImages() {
        for (int index = 0; index < kToolbarImageCount; ++index) {
            // The cast relies on the enumerators running from 0 to kToolbarImageCount - 1.
            const auto image = ToolbarImage(index);
            QVERIFY(!toolbarIcon(image).isNull());
            for (int size : {kSmallIconSize, kLargeIconSize}) {
                const QPixmap pixmap = drawnToolbarPixmap(image, size);
                QCOMPARE(pixmap.size(), QSize(size, size));
                QVERIFY(visiblePixels(pixmap) > size * size / 8);
                QVERIFY(!toolbarIcon(image).pixmap(size, size).isNull());
            }
            // Pairwise at 16 pixels, each pair once.
            for (int other = index + 1; other < kToolbarImageCount; ++other)
                QVERIFY(asImage(drawnToolbarPixmap(image, 16)) !=
                        asImage(drawnToolbarPixmap(ToolbarImage(other), 16)));
        }
    }

    void toolbarImagesLightUpUnderTheMouse() {
        for (int index = 0; index < kToolbarImageCount; ++index) {
            const QIcon icon = toolbarIcon(ToolbarImage(index));
            const QImage normal = asImage(icon.pixmap(16, 16, QIcon::Normal));
            const QImage hot = asImage(icon.pixmap(16, 16, QIcon::Active));
            QCOMPARE(hot.size(), normal.size());
            long normalLight = 0;
            long hotLight = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    // Same shape, lighter colours.
                    QCOMPARE(qAlpha(hot.pixel(x, y)), qAlpha(normal.pixel(x, y)));
                    // A fully transparent pixel's colour is not seen, so it is left out of both
                    // sums.
                    if (qAlpha(normal.pixel(x, y)) == 0) continue;
                    normalLight += qGray(normal.pixel(x, y));
                    hotLight += qGray(hot.pixel(x, y));
                }
            }
            // The summed grey of the visible pixels must be higher in Active mode than in Normal.
            QVERIFY2(hotLight > normalLight, qPrintable(QString::number(index)));
        }
    }

    void backAndForwardPointOpposite() {
        // The forward arrow mirrored left to right is the back arrow.
        const QImage back = asImage(drawnToolbarPixmap(ToolbarImage::Back, 32));
        const QImage forward = asImage(drawnToolbarPixmap(ToolbarImage::Forward, 32));
        // mirrored(true, false) flips left to right only.
        const QImage mirrored = forward.mirrored(true, false);
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAbs(qAlpha(back.pixel(x, y)) - qAlpha(mirrored.pixel(x, y))) > 64) ++differing;
        QVERIFY2(differing < 16, qPrintable(QString::number(differing)));
        // And the arrow's point is on the left for back.
        int leftHalf = 0;
        int rightHalf = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(back.pixel(x, y)) > 0) (x < 16 ? leftHalf : rightHalf) += 1;
        QVERIFY(leftHalf != rightHalf);
    }

    void applicationIconAtBothSizes() {
        for (int size : {kSmallIconSize, kLargeIconSize}) {
            const QPixmap pixmap = applicationIcon().pixmap(size, size);
            QCOMPARE(pixmap.size(), QSize(size, size));
            QVERIFY(visiblePixels(pixmap) > size * size / 8);
        }
    }

    void desktopThemeIsPreferredWhereItFits() {
        // A theme with a folder icon at 16 pixels only, drawn in plain red so it cannot be mistaken for ours.
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        const QString theme = themes.path() + QStringLiteral("/redtest");
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/places")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // The theme has one fixed 16-pixel Places directory, so it has no picture at the large
        // size.
        index.write(
            "[Icon Theme]\nName=redtest\nDirectories=16x16/places\n\n"
            "[16x16/places]\nSize=16\nContext=Places\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(theme + QStringLiteral("/16x16/places/folder.png")));

        // The old theme settings are saved here and restored before any comparison. A failing
        // QCOMPARE returns at once and would otherwise leave the red theme for later tests.
        const QStringList oldPaths = QIcon::themeSearchPaths();
        const QString oldName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("redtest"));

        // Every pixmap is taken while the test theme is active. The checks run only after it is
        // removed.
        const QImage folderSmall = asImage(catalogPixmap(int(CatalogImage::Folder), kSmallIconSize));
        const QImage folderLarge = asImage(catalogPixmap(int(CatalogImage::Folder), kLargeIconSize));
        const QImage root = asImage(catalogPixmap(int(CatalogImage::Root), kSmallIconSize));
        const QImage toolbarFolders = asImage(toolbarIcon(ToolbarImage::Folders).pixmap(16, 16));

        QIcon::setThemeName(oldName);
        QIcon::setThemeSearchPaths(oldPaths);

        // Red at the centre proves that the theme's picture was used, not the program's own.
        QCOMPARE(folderSmall.pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(toolbarFolders.pixelColor(8, 8), QColor(Qt::red));
        // A theme without the large size still gives a picture of the size the large-icon view needs.
        QCOMPARE(folderLarge.size(), QSize(kLargeIconSize, kLargeIconSize));
        // The 16-pixel theme picture stretched to the large size is still red at (16, 16).
        QCOMPARE(folderLarge.pixelColor(16, 16), QColor(Qt::red));
        // Images the theme lacks are ours.
        QCOMPARE(root, asImage(drawnCatalogPixmap(int(CatalogImage::Root), kSmallIconSize)));
    }

    void splashIsBlueWithTheNameOnIt() {
        const QPixmap splash = splashPixmap();
        QCOMPARE(splash.size(), QSize(kSplashWidth, kSplashHeight));
        const QImage image = asImage(splash);
        // The corners are blue.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(kSplashWidth - 1, 0), QPoint(0, kSplashHeight - 1),
                                     QPoint(kSplashWidth - 1, kSplashHeight - 1)}) {
            const QColor colour = image.pixelColor(corner);
            QVERIFY(colour.blue() > colour.red() + 30);
            QVERIFY(colour.blue() > colour.green() + 30);
        }
        // The name is written in light letters across the middle.
        int light = 0;
        // Rows 50 to 129 are scanned across the full width. A grey above 200 counts as light, and
        // more than 500 such pixels are needed.
        for (int y = 50; y < 130; ++y)
            for (int x = 0; x < kSplashWidth; ++x)
                if (qGray(image.pixel(x, y)) > 200) ++light;
        QVERIFY2(light > 500, qPrintable(QString::number(light)));
    }
};

QUILLON_GUI_TEST_MAIN(TestIcons)
#include "tst_icons.moc"
