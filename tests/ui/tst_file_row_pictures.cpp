/*
 * Checks that broken or oversized pictures in a folder's files produce either no thumbnail or the
 * generic album art, and never console output. Each case writes one crafted file to a temporary
 * folder, lists that folder into FolderRows, and fetches the row's thumbnail URL through
 * PictureProvider at 100×100. The file contents are built by hand: a PNG that has a header but no
 * pixel data, and ID3v2.3 tags with APIC frames.
 */
#include "app/ui/PictureProvider.h"
#include "browser/FolderRows.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "picture_helpers.h"
#include "managers/FolderListing.h"
#include "platform/qt/QtImageCodec.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>
#include <zlib.h>

// The pictures the rows of a folder show, as the image layer serves them: each row's
// thumbnail source fetched the way its Image item fetches it.
namespace {

// Most significant byte first, as PNG and ID3 frame sizes need it. For example, 20000 = 0x4E20
// gives the bytes 00 00 4E 20.
QByteArray bigEndian(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A PNG that declares its size and holds no pixels.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // Each PNG chunk is the length of its data, then the type and data, then a CRC-32 over the
    // type and data.
    const auto chunk = [](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type, 4) + data;
        const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
        return bigEndian(quint32(data.size())) + body + bigEndian(crc);
    };
    // IHDR holds the width and height, then bit depth 8, colour type 6 (RGBA), and zero
    // compression, filter and interlace bytes.
    const QByteArray ihdr = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // There is no IDAT chunk, so the declared size is all the file has.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", {});
}

// An ID3v2.3 tag holding these pictures as APIC frames, then silence enough to be an MP3.
QByteArray mp3WithPictures(const QList<QByteArray> &pictures)
{
    QByteArray frames;
    for (const QByteArray &picture : pictures) {
        // The 13-byte prefix is encoding 0, "image/png" with its terminator, picture type 3, and
        // an empty terminated description.
        const QByteArray body = QByteArray("\x00image/png\x00\x03\x00", 13) + picture;
        // In ID3v2.3 a frame size is a plain 32-bit big-endian number, followed by two flag bytes.
        frames += QByteArray("APIC") + bigEndian(quint32(body.size())) + QByteArray(2, '\0') + body;
    }
    const quint32 n = quint32(frames.size());
    // The tag size is synchsafe, 7 bits per byte. For example, n = 300 gives the bytes 0, 0, 2,
    // 44.
    const char size[] = {char((n >> 21) & 0x7f), char((n >> 14) & 0x7f), char((n >> 7) & 0x7f), char(n & 0x7f)};
    return QByteArray("ID3\x03\x00\x00", 6) + QByteArray(size, 4) + frames + QByteArray(4096, '\0');
}

void write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestFileRowPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installs the Qt image codec once, before any case decodes a picture.
    void initTestCase() { QtImageCodec::install(); }

    void badPicturesLeaveTheIconOrTheGenericAlbum_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("shown"); // "none", "generic", or the colour shown
        QTest::newRow("an image file that is not an image") << QByteArray("broken.png") << QByteArray("plain text") << "none";
        QTest::newRow("20,000 × 20,000 PNG") << QByteArray("huge.png") << pngDeclaring(20000, 20000) << "none";
        // The damaged first picture is passed over, and the red second picture is shown.
        QTest::newRow("MP3, first picture damaged") << QByteArray("two.mp3")
            << mp3WithPictures({QByteArray("\x89PNG damaged"), solidPng(64, 64, Qt::red)}) << "#ff0000";
        QTest::newRow("MP3, only a damaged picture") << QByteArray("one.mp3") << mp3WithPictures({QByteArray("\xff\xd8 no JPEG")}) << "generic";
        QTest::newRow("MP3 without pictures") << QByteArray("none.mp3") << mp3WithPictures({}) << "generic";
    }
    void badPicturesLeaveTheIconOrTheGenericAlbum()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, shown);
        TemporaryFolder dir;
        write(dir.filePath(QString::fromUtf8(name)), data);
        ConsoleCapture console;
        FolderRows rows;
        rows.setListing(FolderListing::list(dir.path()));
        // Clearing here leaves out anything the listing printed, so the final check covers only
        // what happens from this point on.
        console.clear();
        QCOMPARE(rows.rowCount(), 1);
        PictureProvider provider;
        const QImage picture = fetchPicture(provider, rows.data(rows.index(0), FolderRows::ThumbnailSourceRole).toString(), QSize(100, 100));
        if (shown == QLatin1String("none")) {
            QVERIFY(picture.isNull());
        } else {
            QVERIFY(!picture.isNull());
            // Whatever is shown must fit within the requested 100×100.
            QVERIFY(picture.width() <= 100 && picture.height() <= 100);
            if (shown != QLatin1String("generic"))
                QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2).name(), shown);
        }
        QCOMPARE(console.lines(), QStringList()); // nothing of it is printed
    }
};

SONVALE_TEST_MAIN(TestFileRowPictures, QGuiApplication)
#include "tst_file_row_pictures.moc"
