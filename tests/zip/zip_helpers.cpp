#include "zip_helpers.h"

#include "platform/Console.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray rawDeflate(const QByteArray &data)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

QByteArray buildZip(const QList<ZipEntrySpec> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntrySpec &e : entries) {
        quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        if (e.wrongChecksum)
            crc ^= 0x5a5a5a5a;
        const QByteArray stored = e.deflate ? rawDeflate(e.data) : e.data;
        const quint16 flags = e.utf8Flag ? 0x0800 : 0;
        const quint16 method = e.deflate ? 8 : 0;
        const quint32 offset = quint32(out.size());

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, quint32(stored.size()));
        put32(out, quint32(e.data.size()));
        put16(out, quint16(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += stored;

        put32(central, 0x02014b50);
        put16(central, (3 << 8) | 20); // made on Unix, so the mode counts
        put16(central, 20);
        put16(central, flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, quint32(stored.size()));
        put32(central, quint32(e.data.size()));
        put16(central, quint16(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, quint32(e.unixMode) << 16);
        put32(central, offset);
        central += e.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

QByteArray withComment(QByteArray zip, const QByteArray &comment, int statedLength)
{
    zip.chop(2); // the comment length buildZip wrote
    put16(zip, quint16(statedLength < 0 ? comment.size() : statedLength));
    return zip + comment;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            out << rel + QLatin1Char('@') + info.symLinkTarget().remove(root + QLatin1Char('/'));
        else if (info.isDir())
            out << rel + QLatin1Char('/');
        else
            out << rel;
    }
    out.sort();
    return out;
}

QByteArray noiseBytes(qsizetype size, unsigned seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}

QByteArray textBytes(qsizetype size, unsigned seed)
{
    static const char *words[] = {"track ", "album ", "artist ", "lyrics ", "chorus ", "verse ", "\n"};
    QByteArray out;
    out.reserve(size + 8);
    quint32 x = seed + 7;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        out += words[(x >> 16) % 7];
    }
    out.truncate(size);
    return out;
}

ThreadSafeConsole::ThreadSafeConsole()
{
    m_previous = Console::setSink([this](const QString &line) {
        QMutexLocker lock(&m_mutex);
        m_lines.append(line);
    });
}

ThreadSafeConsole::~ThreadSafeConsole()
{
    Console::setSink(std::move(m_previous));
}

QStringList ThreadSafeConsole::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

int ThreadSafeConsole::count(const QString &line) const
{
    return int(lines().count(line));
}

bool ThreadSafeConsole::waitFor(const QString &line, int timeoutMs, bool processEvents) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!lines().contains(line)) {
        if (deadline.hasExpired())
            return false;
        if (processEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            QThread::usleep(200);
    }
    return true;
}
