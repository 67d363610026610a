// sonvale-bench list DIR     one line per listed item: kind, tab, path relative to DIR
// sonvale-bench extract ZIP  extracts as the folder screen does (Shift JIS first)
#include "bench/BenchCommand.h"
#include "managers/FilesystemManager.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Standard output through one buffer, written out as it fills.
class Output
{
public:
    ~Output() { flush(); }
    void put(char c)
    {
        if (m_size == sizeof m_buffer)
            flush();
        m_buffer[m_size++] = c;
    }
    void put(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                put(char(c));
            } else {
                // Not ASCII: the rest goes through the general conversion.
                for (const char b : text.mid(i).toUtf8())
                    put(b);
                return;
            }
        }
    }
    void flush()
    {
        std::fwrite(m_buffer, 1, m_size, stdout);
        m_size = 0;
    }

private:
    char m_buffer[1 << 16];
    size_t m_size = 0;
};

void printListing(const Listing &listing, qsizetype prefixSize, Output &out)
{
    static const QString dir = QStringLiteral("dir");
    for (const FilesystemObject &item : listing) {
        const FSDirectory *folder = item.asDirectory();
        out.put(folder ? QStringView(dir) : QStringView(rawValue(item.file().type)));
        out.put('\t');
        out.put(QStringView(item.path()).mid(prefixSize));
        out.put('\n');
        if (folder)
            printListing(folder->files, prefixSize, out);
    }
}

int list(const QStringList &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: sonvale-bench list DIR\n");
        return 2;
    }
    QString folder = args.first();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    FilesystemManager manager;
    const Listing listing = manager.files(folder);
    const qsizetype prefixSize = folder.endsWith(QLatin1Char('/')) ? folder.size() : folder.size() + 1;
    Output out;
    printListing(listing, prefixSize, out);
    return 0;
}

int extract(const QStringList &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: sonvale-bench extract ZIP\n");
        return 2;
    }
    FilesystemManager manager;
    FSFile archive{QString(), QStringLiteral("zip"), args.first(), FileType::zip, QString()};
    manager.extractZIP(
        archive, TextEncoding::shiftJIS, &manager, {},
        [](const QString &error) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            QCoreApplication::exit(1);
        },
        [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

const BenchCommand listCommand("list", "list DIR", list);
const BenchCommand extractCommand("extract", "extract ZIP", extract);

} // namespace
