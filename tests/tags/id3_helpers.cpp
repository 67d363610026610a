#include "id3_helpers.h"

#include "common/SolidPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>

namespace Id3Fixture {

QByteArray mpegAudio(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QByteArray f(417, char(i + 1));
        f[0] = char(0xFF);
        f[1] = char(0xFB);
        f[2] = char(0x90);
        f[3] = char(0x00);
        out.append(f);
    }
    return out;
}

QByteArray synchsafe(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = char(value & 0x7F);
        value >>= 7;
    }
    return out;
}

QByteArray frame(int version, const QByteArray &id, const QByteArray &content, quint16 flags)
{
    QByteArray out = id;
    if (version == 2) {
        const quint32 size = quint32(content.size());
        out.append(char(size >> 16)).append(char(size >> 8)).append(char(size));
        return out + content;
    }
    char size[4];
    qToBigEndian<quint32>(quint32(content.size()), size);
    out.append(version == 4 ? synchsafe(quint32(content.size())) : QByteArray(size, 4));
    out.append(char(flags >> 8)).append(char(flags));
    return out + content;
}

QByteArray latin1(const QByteArray &text)
{
    return QByteArray(1, '\0') + text;
}

QByteArray utf16(const QString &text)
{
    QByteArray out("\x01\xFF\xFE", 3);
    for (const QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

QByteArray utf8(const QString &text)
{
    return QByteArray(1, '\x03') + text.toUtf8();
}

QByteArray u16(const QString &text, bool terminated)
{
    return utf16(text).mid(1) + (terminated ? QByteArray(2, '\0') : QByteArray());
}

QByteArray u8(const QString &text, bool terminated)
{
    return text.toUtf8() + (terminated ? QByteArray(1, '\0') : QByteArray());
}

QByteArray picture(int version, int type, const QByteArray &data, const QByteArray &mime)
{
    QByteArray out(1, '\0');
    if (version == 2)
        out.append(mime.contains("png") ? "PNG" : "JPG");
    else
        out.append(mime).append('\0');
    out.append(char(type));
    out.append('\0');
    return out + data;
}

QByteArray tag(int version, const QByteArray &frames, quint8 flags, int padding)
{
    QByteArray out("ID3");
    out.append(char(version)).append('\0').append(char(flags));
    out.append(synchsafe(quint32(frames.size() + padding)));
    return out + frames + QByteArray(padding, '\0');
}

QByteArray image(int width, int height, quint32 rgb, const char *format)
{
    return solidPictureBytes(width, height, QColor::fromRgb(rgb), format);
}

QByteArray png(int width, int height, quint32 rgb)
{
    return image(width, height, rgb, "PNG");
}

QByteArray jpeg(int width, int height, quint32 rgb)
{
    return image(width, height, rgb, "JPEG");
}

QByteArray describeFrame(const QByteArray &id, quint16 flags, const QByteArray &content)
{
    return id + ' ' + QByteArray::number(flags, 16).rightJustified(4, '0') + ' ' + content.toHex();
}

QList<QByteArray> framesOf(const QByteArray &fileBytes)
{
    QList<QByteArray> frames;
    if (fileBytes.size() < 10 || !fileBytes.startsWith("ID3\x03"))
        return frames;
    quint32 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (quint8(fileBytes[i]) & 0x7F);
    const QByteArray body = fileBytes.mid(10, size);
    qsizetype pos = 0;
    while (pos + 10 <= body.size() && body[pos] != '\0') {
        const quint32 length = qFromBigEndian<quint32>(body.constData() + pos + 4);
        const quint16 flags = qFromBigEndian<quint16>(body.constData() + pos + 8);
        frames.append(describeFrame(body.mid(pos, 4), flags, body.mid(pos + 10, length)));
        pos += 10 + length;
    }
    return frames;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FSFile Mp3Folder::add(const QByteArray &bytes)
{
    const QString name = QStringLiteral("f%1").arg(++m_count);
    const QString path = m_dir.filePath(name + QStringLiteral(".mp3"));
    write(path, bytes);
    return FSFile{name, QStringLiteral("mp3"), path, FileType::audio, {}};
}

} // namespace Id3Fixture
