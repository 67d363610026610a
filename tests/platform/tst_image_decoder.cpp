/*
 * Checks that ImageDecoder decodes pictures at the size asked, refuses input it must not allocate,
 * and reads files by their exact byte names. The pictures are built in memory: gradients written
 * by Qt, a hand-made GIF, a PNG that declares a size but carries no pixels, and a HEIC with a
 * thumbnail made through libheif. HeifImage is also checked on its own, both for choosing between
 * the thumbnail and the full picture and for recognising HEIF from the ftyp box. initTestCase
 * installs the Qt codec before any test runs, and ImageCodec is then exercised on the HEIC data.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "platform/ImageCodec.h"
#include "platform/PosixFiles.h"
#include "platform/qt/HeifImage.h"
#include "platform/qt/ImageDecoder.h"
#include "platform/qt/QtImageCodec.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QtTest>
#include <libheif/heif.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Writes the image into memory in the named format. If Qt has no writer for that format, the
// result stays empty, which decodesAtTheSizeAsked catches with its emptiness check.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// Each channel wraps modulo 256, so a picture of any size gets varied pixels rather than a flat
// colour that would encode trivially.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// A PNG whose header declares the size; its pixel data is missing.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // Builds one PNG chunk: a big-endian length of the data alone, the four-byte type, the data,
    // then a CRC-32 taken over type plus data.
    const auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray out;
        const quint32 n = quint32(data.size());
        out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        QByteArray body = QByteArray(type, 4) + data;
        out.append(body);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
        out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
        return out;
    };
    QByteArray ihdr;
    // Width and height go in first, each as four big-endian bytes.
    for (const quint32 v : {width, height})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGBA
    // The PNG signature, the header and the end chunk. There is no IDAT chunk, so only the
    // declared size is known.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", {});
}

// libheif's write callback. It appends every piece to the QByteArray passed as userdata and always
// reports success.
heif_error writeBytes(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A HEIC picture of `width` × `height` with an embedded thumbnail of at most 32 pixels
// a side; empty where the system's libheif cannot encode HEVC.
QByteArray heic(int width, int height)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_image *image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Three bytes per pixel. Rows are addressed through the stride libheif returns, which can be
    // wider than width × 3. Values wrap through uint8_t.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            plane[y * stride + x] = uint8_t(x * 7 + y);
    heif_image_handle *handle = nullptr;
    heif_context_encode_image(context, image, encoder, nullptr, &handle);
    heif_image_handle *thumbnail = nullptr;
    // Asks for a thumbnail at most 32 pixels a side. For 320 × 240 that gives 32 × 24.
    heif_context_encode_thumbnail(context, image, handle, encoder, nullptr, 32, &thumbnail);
    QByteArray out;
    heif_writer writer{1, &writeBytes};
    heif_context_write(context, &writer, &out);
    // The thumbnail handle is released only if encoding produced one.
    if (thumbnail)
        heif_image_handle_release(thumbnail);
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

} // namespace

class TestImageDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesAtTheSizeAsked_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("bounding");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("expected");
        const QByteArray jpeg = encoded(gradient(1600, 1200), "JPEG");
        const QByteArray png = encoded(gradient(400, 300), "PNG");
        // Cover fills the whole box. 1200 is scaled to 100, so 1600 becomes 133.
        QTest::newRow("jpeg cover") << jpeg << QSize(100, 100) << int(ImageDecoder::Fit::cover) << QSize(133, 100);
        // Inside fits the box. 1600 is scaled to 100, so 1200 becomes 75.
        QTest::newRow("jpeg inside") << jpeg << QSize(100, 100) << int(ImageDecoder::Fit::inside) << QSize(100, 75);
        // An empty bounding size asks for the picture at full size.
        QTest::newRow("jpeg full") << jpeg << QSize() << int(ImageDecoder::Fit::inside) << QSize(1600, 1200);
        // A box larger than the picture leaves it at 400 × 300 rather than scaling it up.
        QTest::newRow("png never enlarged") << png << QSize(1000, 1000) << int(ImageDecoder::Fit::cover) << QSize(400, 300);
        // Cover into 30 × 30: 300 becomes 30, so 400 becomes 40.
        QTest::newRow("png cover") << png << QSize(30, 30) << int(ImageDecoder::Fit::cover) << QSize(40, 30);
        QTest::newRow("webp") << encoded(gradient(200, 100), "WEBP") << QSize(50, 50) << int(ImageDecoder::Fit::inside) << QSize(50, 25);
        QTest::newRow("tiff") << encoded(gradient(200, 100), "TIFF") << QSize(50, 50) << int(ImageDecoder::Fit::inside) << QSize(50, 25);
        // Qt writes no GIF: a 1 × 1 one by hand.
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                                           "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43)
                             << QSize(50, 50) << int(ImageDecoder::Fit::inside) << QSize(1, 1);
        QTest::newRow("bmp") << encoded(gradient(200, 100), "BMP") << QSize(50, 50) << int(ImageDecoder::Fit::inside) << QSize(50, 25);
    }
    void decodesAtTheSizeAsked()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, bounding);
        QFETCH(int, fit);
        QFETCH(QSize, expected);
        QVERIFY(!data.isEmpty());
        // The fit travels through the test data as an int and is cast back here.
        const QImage image = ImageDecoder::decodeData(data, bounding, ImageDecoder::Fit(fit));
        QCOMPARE(image.size(), expected);
    }

    void heicDecodesAndUsesItsThumbnailForSmallSizes()
    {
        const QByteArray data = heic(320, 240);
        if (data.isEmpty())
            QSKIP("libheif here has no HEVC encoder to make the fixture");
        TemporaryFolder dir;
        const QString path = dir.filePath(QStringLiteral("photo.heic"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        // Both size queries go through the file path, using the HEIC written above.
        QCOMPARE(ImageDecoder::imageSize(path), QSize(320, 240));
        QCOMPARE(ImageDecoder::decodeFile(path, QSize()).size(), QSize(320, 240));
        QCOMPARE(ImageDecoder::decodeFile(path, QSize(160, 160), ImageDecoder::Fit::inside).size(), QSize(160, 120));
        // Cover into 20 × 20: 240 becomes 20, so 320 becomes 26.
        QCOMPARE(ImageDecoder::decodeFile(path, QSize(20, 20), ImageDecoder::Fit::cover).size(), QSize(26, 20));
        // The 32 × 24 thumbnail serves a 20-pixel tile; a larger box needs the picture.
        QCOMPARE(HeifImage::decode(data, QSize(20, 20), ImageDecoder::maximumBytes()).size(), QSize(32, 24));
        QCOMPARE(HeifImage::decode(data, QSize(100, 100), ImageDecoder::maximumBytes()).size(), QSize(320, 240));
        // The third argument is a byte limit. One byte less than 320 × 240 × 4 makes the full
        // decode come back null.
        QVERIFY(HeifImage::decode(data, QSize(), 320 * 240 * 4 - 1).isNull());
        // The core's codec goes through the same layer.
        QVERIFY(ImageCodec::canDecode(data));
        QVERIFY(ImageCodec::toPng(data).has_value());
    }

    // The kind is told from the file's first bytes, without the decoder.
    void heifIsToldByItsBrand_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("heif");
        // A 24-byte ftyp box: the major brand given as the argument, a zero minor version, and the
        // compatible brands mif1 and heic. Every row lists those same compatible brands, so only
        // the major brand differs between rows.
        const auto box = [](const char *brand) {
            return QByteArray::fromHex("00000018") + "ftyp" + brand + QByteArray::fromHex("00000000") + "mif1heic";
        };
        QTest::newRow("heic") << box("heic") << true;
        QTest::newRow("heix") << box("heix") << true;
        QTest::newRow("sequence") << box("hevc") << true;
        QTest::newRow("avif") << box("avif") << true;
        QTest::newRow("mp4 video") << box("isom") << false;
        QTest::newRow("m4a audio") << box("M4A ") << false;
        QTest::newRow("no ftyp box") << QByteArray::fromHex("00000018") + "moovheic" << false;
        // The box declares 4 bytes, fewer than its own 8-byte header.
        QTest::newRow("box too short") << QByteArray::fromHex("00000004") + "ftypheic" << false;
        // Ten bytes end partway through the brand.
        QTest::newRow("cut short") << QByteArray("\0\0\0\x18" "ftyphe", 10) << false;
        QTest::newRow("jpeg") << QByteArray::fromHex("ffd8ffe000104a4649460001") << false;
    }
    void heifIsToldByItsBrand()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, heif);
        QCOMPARE(HeifImage::isHeif(head), heif);
    }

    void refusesWhatItMustNotAllocate_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The header alone claims 20,000 × 20,000 pixels. The decoder must return null rather than
        // try to allocate for that size.
        QTest::newRow("20,000 × 20,000 PNG") << pngDeclaring(20000, 20000);
        QTest::newRow("100,000 × 100,000 PNG") << pngDeclaring(100000, 100000);
        QTest::newRow("not an image") << QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00 not a picture at all");
        QTest::newRow("empty") << QByteArray();
        // Only the first 40 bytes of a valid JPEG.
        QTest::newRow("truncated JPEG header") << encoded(gradient(64, 64), "JPEG").left(40);
    }
    void refusesWhatItMustNotAllocate()
    {
        QFETCH(QByteArray, data);
        // Each input must fail both with a bounded cover decode and with a full-size decode.
        QVERIFY(ImageDecoder::decodeData(data, QSize(100, 100), ImageDecoder::Fit::cover).isNull());
        QVERIFY(ImageDecoder::decodeData(data, QSize()).isNull());
    }

    void filesByExactNameAndNeverBlocking()
    {
        TemporaryFolder dir;
        // A name containing a byte that is not valid UTF-8. The file is written under an ASCII
        // name and then renamed with ::rename, so its name on disk is exactly these bytes.
        const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xe9.png";
        QFile file(QFile::decodeName(QFile::encodeName(dir.path()) + "/tmp.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encoded(gradient(40, 20), "PNG"));
        file.close();
        QCOMPARE(::rename(QFile::encodeName(file.fileName()).constData(), native.constData()), 0);
        // pathFromNative turns the raw bytes into the path that decodeFile and imageSize must map
        // back to the same file.
        const QString path = PosixFiles::pathFromNative(native);
        QCOMPARE(ImageDecoder::decodeFile(path, QSize()).size(), QSize(40, 20));
        QCOMPARE(ImageDecoder::imageSize(path), QSize(40, 20));

        const QByteArray fifo = QFile::encodeName(dir.path()) + "/pipe.png";
        // A FIFO with no writer. Decoding must return null with kNotRegularFile instead of waiting
        // on it.
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
        int error = 0;
        QVERIFY(ImageDecoder::decodeFile(PosixFiles::pathFromNative(fifo), QSize(), ImageDecoder::Fit::inside, &error).isNull());
        QCOMPARE(error, PosixFiles::kNotRegularFile);
        // A missing file reports ENOENT through the same out parameter.
        QVERIFY(ImageDecoder::decodeFile(dir.filePath(QStringLiteral("missing.png")), QSize(), ImageDecoder::Fit::inside, &error).isNull());
        QCOMPARE(error, int(ENOENT));
        ::unlink(native.constData()); // QDir cannot name it
        ::unlink(fifo.constData());
    }

    // Runs once before the tests, so the codec is in place for the ImageCodec checks.
    void initTestCase() { QtImageCodec::install(); }
};

SONVALE_TEST_MAIN(TestImageDecoder, QGuiApplication)
#include "tst_image_decoder.moc"
