#include "glyphlist.h"
#include "lazyiconengine.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

using namespace glossmere;

Q_DECLARE_METATYPE(QIcon::Mode)
Q_DECLARE_METATYPE(QIcon::State)

// The program's icon, read size by size when asked for, against the QIcon
// of all its files that it stands in for: every size, ratio, mode and state
// gives the same picture and the same sizes. The glyphs, read as PNG
// pictures, against the icons of their files.
class TestGlyphList : public QObject
{
    Q_OBJECT

private slots:
    void sameAsAnIconOfAllFiles_data();
    void sameAsAnIconOfAllFiles();
    void sameSizesOnOffer();
    void readsOnlyTheFileAskedFor();
    void glyphsAreTheirFiles();

private:
    static QIcon iconOfAllFiles()
    {
        QIcon icon;
        for (const LazyIconEngine::File &file : GlyphList::programIconFiles())
            icon.addFile(file.path);
        return icon;
    }
};

void TestGlyphList::sameAsAnIconOfAllFiles_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::addColumn<QIcon::State>("state");
    // Sizes of a file, between two, beyond the largest, below the smallest,
    // not square; ratios of a plain and of a scaled screen.
    const QList<QSize> sizes = {{16, 16},   {32, 32},   {48, 48},   {64, 64}, {256, 256},
                                {8, 8},     {20, 20},   {24, 24},   {40, 40}, {50, 50},
                                {100, 100}, {129, 129}, {300, 300}, {16, 48}, {200, 20}};
    for (const QSize &size : sizes) {
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            const auto name = [&](const char *what) {
                return QStringLiteral("%1x%2 at %3, %4")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(ratio)
                    .arg(QLatin1String(what))
                    .toLatin1();
            };
            QTest::newRow(name("normal")) << size << ratio << QIcon::Normal << QIcon::Off;
            if (ratio == 1.0) {
                QTest::newRow(name("disabled")) << size << ratio << QIcon::Disabled << QIcon::Off;
                QTest::newRow(name("active")) << size << ratio << QIcon::Active << QIcon::Off;
                QTest::newRow(name("selected, on"))
                    << size << ratio << QIcon::Selected << QIcon::On;
            }
        }
    }
}

void TestGlyphList::sameAsAnIconOfAllFiles()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(QIcon::Mode, mode);
    QFETCH(QIcon::State, state);
    const QIcon lazy = GlyphList::programIcon();
    const QIcon whole = iconOfAllFiles();
    QCOMPARE(lazy.actualSize(size, mode, state), whole.actualSize(size, mode, state));
    const QPixmap expected = whole.pixmap(size, ratio, mode, state);
    const QPixmap got = lazy.pixmap(size, ratio, mode, state);
    QVERIFY(!expected.isNull());
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got.devicePixelRatio(), expected.devicePixelRatio());
    QCOMPARE(got.toImage().convertToFormat(QImage::Format_ARGB32),
             expected.toImage().convertToFormat(QImage::Format_ARGB32));

    // Painted, as a widget paints an icon, on a device of the ratio.
    const auto painted = [&](const QIcon &icon) {
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode, state);
        return image;
    };
    QCOMPARE(painted(lazy), painted(whole));
}

void TestGlyphList::sameSizesOnOffer()
{
    const QIcon lazy = GlyphList::programIcon();
    const QIcon whole = iconOfAllFiles();
    QVERIFY(!lazy.isNull());
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (QIcon::State state : {QIcon::Off, QIcon::On})
            QCOMPARE(lazy.availableSizes(mode, state), whole.availableSizes(mode, state));
    }
    QVERIFY(QIcon(new LazyIconEngine({})).isNull());
}

void TestGlyphList::readsOnlyTheFileAskedFor()
{
    // Files that are gone by the time a size of theirs is asked for give
    // nothing; the others are read as they are asked for.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<LazyIconEngine::File> files;
    for (int size : {16, 32, 256}) {
        const QString path = dir.filePath(QStringLiteral("icon-%1.png").arg(size));
        QVERIFY(QFile::copy(QStringLiteral(":/icons/app-icon-%1.png").arg(size), path));
        // A copy of a resource is read-only, which Windows will not remove.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        files.append({size, path});
    }
    const QIcon icon(new LazyIconEngine(files));
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    QVERIFY(QFile::remove(files[2].path));
    QVERIFY(QFile::remove(files[0].path));
    QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16)); // read before
    QCOMPARE(icon.pixmap(QSize(24, 24), 1.0).size(), QSize(24, 24)); // of the 32
    QVERIFY(icon.pixmap(QSize(64, 64), 1.0).isNull());               // the 256 is gone
    QCOMPARE(icon.availableSizes().size(), 3);
}

void TestGlyphList::glyphsAreTheirFiles()
{
    const char *const files[GlyphList::GlyphCount] = {
        ":/icons/glyph0-new.png", ":/icons/glyph1-open.png",   ":/icons/glyph2-save.png",
        ":/icons/glyph3-add.png", ":/icons/glyph4-delete.png", ":/icons/glyph5-about.png",
    };
    const GlyphList glyphs;
    for (int i = 0; i < GlyphList::GlyphCount; ++i) {
        const QIcon file(QString::fromLatin1(files[i]));
        const QIcon glyph = glyphs.icon(i);
        QCOMPARE(glyph.availableSizes(), file.availableSizes());
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            for (const QSize &size : {QSize(16, 16), QSize(24, 24), QSize(12, 12)}) {
                QCOMPARE(glyph.pixmap(size, 1.0, mode).toImage(),
                         file.pixmap(size, 1.0, mode).toImage());
            }
        }
    }
    QVERIFY(glyphs.icon(GlyphList::GlyphCount).isNull());
}

QTEST_MAIN(TestGlyphList)
#include "tst_glyphlist.moc"
