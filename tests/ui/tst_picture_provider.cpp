#include "app/ui/PictureProvider.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "picture_helpers.h"
#include "platform/ImageSource.h"
#include "platform/PictureMemory.h"
#include "platform/PictureVersions.h"
#include "platform/PosixFiles.h"
#include "platform/qt/ImageBlur.h"
#include "platform/qt/QtImageCodec.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage fetch(PictureProvider &provider, const QString &url, const QSize &size)
{
    return fetchPicture(provider, url, size);
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &nativeName, const QByteArray &data)
{
    const QByteArray native = QFile::encodeName(dir.path()) + '/' + nativeName;
    FILE *f = fopen(native.constData(), "wb");
    fwrite(data.constData(), 1, size_t(data.size()), f);
    fclose(f);
    return PosixFiles::pathFromNative(native);
}

QByteArray png(int width, int height)
{
    return solidPng(width, height);
}

QByteArray bmp(int width, int height, const QColor &colour)
{
    return solidPicture(width, height, colour, "BMP");
}

} // namespace

class TestPictureProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void servesFilesAtTheAskedSizeByTheirExactName()
    {
        TemporaryFolder dir;
        const QString path = writeFile(dir, "Disc #2 caf\xe9 100%41.png", png(400, 200));
        PictureProvider provider;
        const QImage image = fetch(provider, ImageSource::file(path), QSize(100, 100));
        QCOMPARE(image.size(), QSize(200, 100)); // covers the box, never more
        ::unlink(PosixFiles::nativePath(path).constData());
    }

    // Pictures held in memory (a cover not saved yet) decode small like files, and
    // one released is gone.
    void servesPicturesHeldInMemory()
    {
        QImage large(6000, 5000, QImage::Format_RGB32);
        large.fill(Qt::darkRed);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(large.save(&buffer, "JPEG", 80));
        const QString key = PictureMemory::hold(jpeg);
        PictureProvider provider;
        const QImage image = fetch(provider, ImageSource::memory(key), QSize(200, 200));
        QVERIFY(image.width() <= 240 && image.height() == 200);
        PictureMemory::release(key);
        QVERIFY(fetch(provider, ImageSource::memory(PictureMemory::hold(QByteArray("not a picture"))), QSize(200, 200)).isNull());
        QVERIFY(fetch(provider, ImageSource::memory(key + QStringLiteral("x")), QSize(200, 200)).isNull());
        QVERIFY(ImageSource::memory(QString()).isEmpty());
    }

    void aThumbnailIsDecodedOnceWhileItsFileIsUnchanged()
    {
        TemporaryFolder dir;
        const QString path = writeFile(dir, "cover.png", png(300, 300));
        PictureProvider provider;
        QCOMPARE(fetch(provider, ImageSource::file(path), QSize(100, 100)).size(), QSize(100, 100));
        QCOMPARE(fetch(provider, ImageSource::file(path), QSize(100, 100)).size(), QSize(100, 100));
        QCOMPARE(provider.decodes(), 1);
        // Another size is another picture.
        QCOMPARE(fetch(provider, ImageSource::file(path), QSize(50, 50)).size(), QSize(50, 50));
        QCOMPARE(provider.decodes(), 2);
        // Gone from the disk: nothing is shown, not the cached picture.
        QVERIFY(QFile::remove(path));
        QVERIFY(fetch(provider, ImageSource::file(path), QSize(100, 100)).isNull());
    }

    // A file changed by another program after its picture was cached: the next request
    // shows the new picture, however little of the file's attributes changed.
    void aChangedFileIsShownAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("replaced by a file of the same size and time") << "replaced";
        QTest::newRow("rewritten in place, same size, time back to the second") << "in place";
        QTest::newRow("rewritten longer") << "longer";
    }
    void aChangedFileIsShownAnew()
    {
        QFETCH(QString, change);
        TemporaryFolder dir;
        // BMP: pictures of one size are files of one size, whatever their colour.
        const QString path = writeFile(dir, "Photo.bmp", bmp(40, 40, Qt::blue));
        const QByteArray native = PosixFiles::nativePath(path);
        struct stat before {};
        QCOMPARE(::stat(native.constData(), &before), 0);
        PictureProvider provider;
        QCOMPARE(fetch(provider, ImageSource::file(path), QSize(40, 40)).pixelColor(20, 20), QColor(Qt::blue));

        const QByteArray red = bmp(40, 40, Qt::red);
        if (change == QLatin1String("replaced")) {
            const QString other = writeFile(dir, "other.bmp", red);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, PosixFiles::nativePath(other).constData(), times, 0), 0);
            QCOMPARE(::rename(PosixFiles::nativePath(other).constData(), native.constData()), 0);
        } else {
            const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC);
            QVERIFY(fd >= 0);
            const QByteArray data = change == QLatin1String("longer") ? red + QByteArray(16, '\0') : red;
            QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
            // Same second as before, other nanoseconds.
            const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec, (before.st_mtim.tv_nsec + 1) % 1000000000}};
            QCOMPARE(::futimens(fd, times), 0);
            ::close(fd);
        }
        QCOMPARE(fetch(provider, ImageSource::file(path), QSize(40, 40)).pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(provider.decodes(), 2);
    }

    // A tag save of ours gives the file's pictures new URLs, so even a cached decode
    // that the engine keeps by URL is not shown for the new cover.
    void aSavedFileGetsNewPictureUrls()
    {
        const QString saved = PosixFiles::pathFromNative(QByteArray("/m/caf\xe9 #1.mp3"));
        const QString other = QStringLiteral("/m/other.mp3");
        const QString before = ImageSource::artwork(saved);
        const QString otherBefore = ImageSource::artwork(other);
        QSignalSpy changed(&PictureVersions::instance(), &PictureVersions::changed);
        PictureVersions::bump({saved});
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.first().first().toStringList(), QStringList{saved});
        const QString after = ImageSource::artwork(saved);
        QVERIFY(after != before);
        QCOMPARE(ImageSource::artwork(other), otherBefore);
        const auto request = ImageSource::parse(after.mid(16));
        QVERIFY(request.has_value());
        QCOMPARE(request->path, saved);
        QCOMPARE(request->kind, ImageSource::Kind::artwork);
    }

    void whatDoesNotDecodeGivesNoPicture_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not an image") << QByteArray("plain text, named .png");
        QTest::newRow("empty file") << QByteArray();
    }
    void whatDoesNotDecodeGivesNoPicture()
    {
        QFETCH(QByteArray, data);
        TemporaryFolder dir;
        PictureProvider provider;
        QVERIFY(fetch(provider, ImageSource::file(writeFile(dir, "broken.png", data)), QSize(100, 100)).isNull());
        QVERIFY(fetch(provider, ImageSource::file(dir.filePath(QStringLiteral("missing.png"))), QSize(100, 100)).isNull());
    }

    void artworkFallsBackToTheGenericAlbum()
    {
        TemporaryFolder dir;
        ConsoleCapture console;
        const QString path = writeFile(dir, "song.mp3", QByteArray(4096, '\0'));
        PictureProvider provider;
        const QImage image = fetch(provider, ImageSource::artwork(path), QSize(100, 100));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() <= 100 && image.height() <= 100);
    }

    void aCancelledRequestStillFinishes()
    {
        TemporaryFolder dir;
        const QString path = writeFile(dir, "cover.png", png(64, 64));
        PictureProvider provider;
        QQuickImageResponse *response
            = provider.requestImageResponse(ImageSource::file(path).mid(16), QSize(32, 32));
        QSignalSpy finished(response, &QQuickImageResponse::finished);
        response->cancel();
        QVERIFY(finished.wait(10000));
        delete response;
    }

    // Corners are cut where the picture is decoded, so no scene graph needs a mask: a
    // crop shows the box's shape, a fit the whole picture, the radius in box pixels.
    void roundsCornersInThePicture_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("cutAway");
        QTest::addColumn<QPoint>("kept");
        // A 400 x 200 picture covers the 100 x 100 box at 200 x 100.
        QTest::newRow("crop") << false << true << QSize(100, 100) << QPoint(1, 1) << QPoint(10, 0);
        // Fitted, it shows at half size: a radius of 10 box pixels is 20 of its own.
        QTest::newRow("fit") << false << false << QSize(200, 100) << QPoint(3, 3) << QPoint(100, 0);
        // The tag editor's picture, held in memory until it is saved.
        QTest::newRow("crop, in memory") << true << true << QSize(100, 100) << QPoint(1, 1) << QPoint(10, 0);
    }
    void roundsCornersInThePicture()
    {
        QFETCH(bool, inMemory);
        QFETCH(bool, crop);
        QFETCH(QSize, size);
        QFETCH(QPoint, cutAway);
        QFETCH(QPoint, kept);
        TemporaryFolder dir;
        const QByteArray bytes = solidPng(400, 200, Qt::blue);
        const QString url = inMemory ? ImageSource::memory(PictureMemory::hold(bytes))
                                     : ImageSource::file(writeFile(dir, "wide.png", bytes));
        PictureProvider provider;
        const QImage image = fetch(provider, ImageSource::rounded(url, 10, crop), QSize(100, 100));
        QCOMPARE(image.size(), size);
        for (const QPoint corner : {cutAway, QPoint(size.width() - 1 - cutAway.x(), cutAway.y()),
                                    QPoint(cutAway.x(), size.height() - 1 - cutAway.y()),
                                    QPoint(size.width() - 1 - cutAway.x(), size.height() - 1 - cutAway.y())})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        QCOMPARE(image.pixelColor(kept), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::blue));
    }

    // The sheet's backdrop: the whole picture blurred onto a border as wide as the blur
    // and faded to 30 %, once, where it is decoded.
    void blursBackdropsOnceWhereTheyAreDecoded()
    {
        TemporaryFolder dir;
        ConsoleCapture console;
        const QString path = writeFile(dir, "song.mp3", QByteArray(4096, '\0'));
        PictureProvider provider;
        // No embedded picture: the generic album's, as for "" (nothing current).
        for (const QString &song : {path, QString()}) {
            const QImage image = fetch(provider, ImageSource::backdrop(song, 16), QSize(100, 100));
            QVERIFY(!image.isNull());
            QVERIFY(image.width() <= 100 + 32 && image.height() <= 100 + 32);
            QVERIFY(image.width() > 32 && image.height() > 32);
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            int most = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    most = std::max(most, qAlpha(image.pixel(x, y)));
            QVERIFY2(most > 40 && most <= 78, qPrintable(QString::number(most)));
        }
        // A solid picture stays its colour in the middle, and spills softly past its edge.
        const QString red = writeFile(dir, "red.png", solidPng(100, 100, Qt::red));
        const QImage picture = ImageBlur::blurred(QImage(red), 16, 1.0);
        QCOMPARE(picture.size(), QSize(132, 132));
        QCOMPARE(picture.pixelColor(66, 66), QColor(Qt::red));
        const int atEdge = qAlpha(picture.pixel(16, 66));
        QVERIFY2(atEdge > 90 && atEdge < 170, qPrintable(QString::number(atEdge)));
        QVERIFY(qAlpha(picture.pixel(4, 66)) < atEdge && qAlpha(picture.pixel(4, 66)) > 0);
    }

    void urlsCarryThePathsBytes()
    {
        const QString path = PosixFiles::pathFromNative(QByteArray("/m/\xff?#%41 a.png"));
        const QString url = ImageSource::file(path);
        QVERIFY(!url.contains(QLatin1Char('?')) && !url.contains(QLatin1Char('#')) && !url.contains(QLatin1Char('%')));
        const auto request = ImageSource::parse(url.mid(16));
        QVERIFY(request.has_value());
        QCOMPARE(request->path, path);
        QCOMPARE(request->kind, ImageSource::Kind::file);
        QVERIFY(!ImageSource::parse(QStringLiteral("file/not base64!")).has_value());
        QVERIFY(!ImageSource::parse(QStringLiteral("other/AAAA")).has_value());

        const auto rounded = ImageSource::parse(ImageSource::rounded(url, 12, true).mid(16));
        QVERIFY(rounded && rounded->path == path && rounded->radius == 12 && rounded->cropToBox);
        const auto blurred = ImageSource::parse(ImageSource::backdrop(path, 64).mid(16));
        QVERIFY(blurred && blurred->path == path && blurred->radius == 64 && blurred->kind == ImageSource::Kind::backdrop);
        for (const char *bad : {"/x12", "/c0", "/c-3", "/c", "/f12/c3"})
            QVERIFY2(!ImageSource::parse(url.mid(16) + QLatin1String(bad)).has_value(), bad);
        QVERIFY(!ImageSource::parse(QStringLiteral("backdrop/x/AAAA")).has_value());
        QVERIFY(!ImageSource::parse(QStringLiteral("backdrop/AAAA")).has_value());
    }
};

SONVALE_TEST_MAIN(TestPictureProvider, QGuiApplication)
#include "tst_picture_provider.moc"
