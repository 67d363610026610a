/*
 * Reads a text file whole and decodes it, trying the decodings in a fixed order. read first gets
 * the bytes. A byte order mark sends them to decodeDefault, and other bytes go to
 * decodeMultiByteUtf8. Either one failing falls through to Cp932 and finally to decodeDefault
 * again. The result holds either the text or a message for the user: one built from the read
 * error, or one saying the encoding cannot be determined.
 */
#include "viewers/TextFileReading.h"

#include "platform/Cp932.h"
#include "platform/FileHandle.h"
#include "platform/PosixFiles.h"
#include "platform/TextEncoding.h"

#include <QStringDecoder>

#include <cerrno>
#include <unistd.h>

namespace TextFileReading {

namespace {

// data is absent when the file could not be opened or read; error then holds the errno value.
struct Bytes {
    std::optional<QByteArray> data;
    int error = 0;
};

Bytes readAll(const QString &path)
{
    int error = 0;
    FileHandle handle = FileHandle::openRegularFile(path, &error);
    if (!handle.isValid())
        return {std::nullopt, error};
    QByteArray data;
    qsizetype used = 0;
    for (;;) {
        // The buffer grows when less than 64 KiB is free: to 1 MiB at first, then to double its
        // size. Once 1 MiB minus 10 bytes is used, it becomes 2 MiB.
        if (data.size() - used < 1 << 16)
            data.resize(qMax<qsizetype>(data.size() * 2, 1 << 20));
        const ssize_t n = ::read(handle.fd(), data.data() + used, size_t(data.size() - used));
        if (n < 0) {
            // A read cut short by a signal is simply retried.
            if (errno == EINTR)
                continue;
            return {std::nullopt, errno};
        }
        if (n == 0)
            break;
        used += n;
    }
    // Trimmed to the bytes actually read, and the spare capacity released.
    data.resize(used);
    data.squeeze();
    return {std::move(data), 0};
}

quint32 unit32(const uchar *p, bool bigEndian)
{
    // The bytes 01 02 03 04 give 0x01020304 big-endian and 0x04030201 little-endian.
    return bigEndian ? (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]
                     : (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | p[0];
}

// Every surrogate must be one half of a pair.
std::optional<QString> decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    // An odd byte count cannot be made of whole 16-bit units.
    if (bytes.size() % 2)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size() / 2;
    QString text(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = bigEndian ? char16_t((p[2 * i] << 8) | p[2 * i + 1]) : char16_t((p[2 * i + 1] << 8) | p[2 * i]);
        out[i] = u;
        // A low surrogate is valid only right after a high one already written.
        if (QChar::isLowSurrogate(u) && !(i > 0 && QChar::isHighSurrogate(out[i - 1])))
            return std::nullopt;
        if (QChar::isHighSurrogate(u)) {
            // A high surrogate in the last unit has no partner.
            if (i + 1 >= n)
                return std::nullopt;
            const char16_t next = bigEndian ? char16_t((p[2 * i + 2] << 8) | p[2 * i + 3])
                                            : char16_t((p[2 * i + 3] << 8) | p[2 * i + 2]);
            if (!QChar::isLowSurrogate(next))
                return std::nullopt;
        }
    }
    return text;
}

std::optional<QString> decodeUtf32(QByteArrayView bytes, bool bigEndian)
{
    if (bytes.size() % 4)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    QString text;
    text.reserve(bytes.size() / 4);
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        const char32_t c = unit32(p + i, bigEndian);
        // Values past the last code point, or in the surrogate range, are not characters.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        // Characters above 0xFFFF are written as a surrogate pair.
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(char16_t(c)));
        }
    }
    return text;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Overlong forms, encoded surrogates and cut sequences are errors.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool startsWith(QByteArrayView bytes, std::initializer_list<uchar> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (uchar b : mark)
        if (uchar(bytes[i++]) != b)
            return false;
    return true;
}

QString undecodable(const QString &path)
{
    return QStringLiteral("“%1” couldn’t be opened because the text encoding of its contents can’t be determined.")
        .arg(PosixFiles::escapedText(PosixFiles::displayName(path)));
}

bool hasByteOrderMark(QByteArrayView bytes)
{
    // FF FE also begins the UTF-32 little-endian mark, so that mark is covered too.
    return startsWith(bytes, {0xEF, 0xBB, 0xBF}) || startsWith(bytes, {0xFE, 0xFF}) || startsWith(bytes, {0xFF, 0xFE})
        || startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF});
}

} // namespace

std::optional<QString> decodeDefault(QByteArrayView bytes)
{
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return decodeUtf32(bytes.sliced(4), true);
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return decodeUtf32(bytes.sliced(4), false);
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeUtf16(bytes.sliced(2), true);
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeUtf16(bytes.sliced(2), false);
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return decodeUtf8(bytes.sliced(3));
    // With no mark, the bytes must be UTF-8 throughout.
    return decodeUtf8(bytes);
}

Result read(const QString &path)
{
    Bytes first = readAll(path);
    if (first.data) {
        // A mark, or UTF-8 beyond ASCII, says what the file is before Shift JIS is
        // tried; bytes that fail that reading still get the usual order.
        const QByteArrayView bytes(*first.data);
        if (hasByteOrderMark(bytes)) {
            if (auto text = decodeDefault(bytes))
                return {std::move(text), {}};
        } else if (auto text = decodeMultiByteUtf8(bytes)) {
            return {std::move(text), {}};
        }
        // Cp932::decode is tried next, both for marked or UTF-8 readings that failed and for all
        // other bytes.
        if (auto text = Cp932::decode(bytes))
            return {std::move(text), {}};
    }
    // The second attempt reads again only when the first could not read at all; bytes
    // that are not Shift JIS are the same bytes for the second decoding.
    Bytes second = first.data ? std::move(first) : readAll(path);
    // The message comes from the error of whichever read failed.
    if (!second.data)
        return {std::nullopt, PosixFiles::describe(second.error, PosixFiles::Action::open, PosixFiles::displayName(path))};
    // Bytes that neither earlier reading took get the mark-based or plain UTF-8 decoding.
    if (auto text = decodeDefault(*second.data))
        return {std::move(text), {}};
    // Bytes that no decoding accepts give the encoding message, not an error number.
    return {std::nullopt, undecodable(path)};
}

} // namespace TextFileReading
