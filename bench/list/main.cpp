// sonvale-bench: the harness's front door.
//   sonvale-bench list DIR   one line per listed item: kind, tab, path relative to DIR
//                            (escaped: "\\", "\n", "\t", "\r", "\xNN" for control
//                            characters and for bytes that are not UTF-8)
//   sonvale-bench COMMAND    every other command, run by sonvale-bench-jobs beside it
// `list` is answered here, by a program that loads QtCore and nothing else, as the
// listing runs inside the application: timed beside find, it times the listing, not
// the loading of the seventy libraries that playing and tagging need.
#include "managers/FolderListing.h"
#include "platform/PosixFiles.h"

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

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
    // A path as one line that maps back to one name: backslashes and control
    // characters escaped ("\\", "\n", "\t", "\r", "\xNN"), the bytes of a name
    // that were not UTF-8 (carried as U+DC80..U+DCFF) as "\xNN", the rest as UTF-8.
    void put(QStringView text)
    {
        static const char hex[] = "0123456789abcdef";
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = text[i].unicode();
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                put(char(c));
                continue;
            }
            if (c < 0x80) {
                put('\\');
                switch (c) {
                case '\\': put('\\'); break;
                case '\n': put('n'); break;
                case '\t': put('t'); break;
                case '\r': put('r'); break;
                default:
                    put('x');
                    put(hex[c >> 4]);
                    put(hex[c & 15]);
                }
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
            } else if (c >= 0xDC80 && c <= 0xDCFF) {
                put('\\');
                put('x');
                put(hex[(c >> 4) & 15]);
                put(hex[c & 15]);
                continue;
            }
            // A lone surrogate that stands for no byte cannot come from a listing.
            if (c < 0x800) {
                put(char(0xC0 | (c >> 6)));
            } else if (c < 0x10000) {
                put(char(0xE0 | (c >> 12)));
                put(char(0x80 | ((c >> 6) & 0x3F)));
            } else {
                put(char(0xF0 | (c >> 18)));
                put(char(0x80 | ((c >> 12) & 0x3F)));
                put(char(0x80 | ((c >> 6) & 0x3F)));
            }
            put(char(0x80 | (c & 0x3F)));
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
        const FSFile *file = item.asFile();
        out.put(folder ? QStringView(dir) : QStringView(rawValue(file->type)));
        out.put('\t');
        out.put(QStringView(folder ? folder->path : file->path).mid(prefixSize));
        out.put('\n');
        if (folder)
            printListing(folder->files, prefixSize, out);
    }
}

int list(const char *dir)
{
    QString folder = PosixFiles::pathFromNative(dir, qsizetype(std::strlen(dir)));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The listing as FilesystemManager::files() makes it for a folder it is given.
    const Listing listing = FolderListing::list(folder);
    const qsizetype prefixSize = folder.endsWith(QLatin1Char('/')) ? folder.size() : folder.size() + 1;
    Output out;
    printListing(listing, prefixSize, out);
    return 0;
}

// The folder this program lies in, from the system's own link to it.
std::string ownFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    const std::string path(buffer, size_t(n));
    return path.substr(0, path.rfind('/'));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "list") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: sonvale-bench list DIR\n");
            return 2;
        }
        return list(argv[2]);
    }
    const std::string jobs = ownFolder() + "/sonvale-bench-jobs";
    execv(jobs.c_str(), argv);
    std::fprintf(stderr, "sonvale-bench: cannot run %s: %s\n", jobs.c_str(), std::strerror(errno));
    return 127;
}
