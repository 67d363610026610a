#include "app/ui/PictureProvider.h"
#include "common/TestSandbox.h"
#include "picture_helpers.h"
#include "platform/ImageSource.h"
#include "platform/PictureMemory.h"
#include "platform/PosixFiles.h"
#include "platform/qt/QtImageCodec.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QtTest>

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

} // namespace

class TestPictureProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void servesFilesAtTheAskedSizeByTheirExactName()
    {
        QTemporaryDir dir;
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

    void aThumbnailIsDecodedOnce()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "cover.png", png(300, 300));
        PictureProvider provider;
        QCOMPARE(fetch(provider, ImageSource::file(path), QSize(100, 100)).size(), QSize(100, 100));
        QVERIFY(QFile::remove(path));
        // Gone from the disk, still shown: it came from the cache.
        QCOMPARE(fetch(provider, ImageSource::file(path), QSize(100, 100)).size(), QSize(100, 100));
        // Another size is another picture.
        QVERIFY(fetch(provider, ImageSource::file(path), QSize(50, 50)).isNull());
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
        QTemporaryDir dir;
        PictureProvider provider;
        QVERIFY(fetch(provider, ImageSource::file(writeFile(dir, "broken.png", data)), QSize(100, 100)).isNull());
        QVERIFY(fetch(provider, ImageSource::file(dir.filePath(QStringLiteral("missing.png"))), QSize(100, 100)).isNull());
    }

    void artworkFallsBackToTheGenericAlbum()
    {
        QTemporaryDir dir;
        ConsoleCapture console;
        const QString path = writeFile(dir, "song.mp3", QByteArray(4096, '\0'));
        PictureProvider provider;
        const QImage image = fetch(provider, ImageSource::artwork(path), QSize(100, 100));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() <= 100 && image.height() <= 100);
    }

    void aCancelledRequestStillFinishes()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "cover.png", png(64, 64));
        PictureProvider provider;
        QQuickImageResponse *response
            = provider.requestImageResponse(ImageSource::file(path).mid(16), QSize(32, 32));
        QSignalSpy finished(response, &QQuickImageResponse::finished);
        response->cancel();
        QVERIFY(finished.wait(10000));
        delete response;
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
    }
};

SONVALE_TEST_MAIN(TestPictureProvider, QGuiApplication)
#include "tst_picture_provider.moc"
