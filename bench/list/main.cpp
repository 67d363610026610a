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
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        // No unit takes more than four bytes: room for them all is made once.
        const size_t most = 4 * size_t(text.size());
        if (most > sizeof m_buffer) {
            for (qsizetype i = 0; i < text.size();) {
                qsizetype part = std::min<qsizetype>(1024, text.size() - i);
                if (i + part < text.size() && text[i + part - 1].isHighSurrogate())
                    --part; // a pair stays together
                put(text.mid(i, part));
                i += part;
            }
            return;
        }
        if (m_size + most > sizeof m_buffer)
            flush();
        static const char hex[] = "0123456789abcdef";
        char *out = m_buffer + m_size;
        const qsizetype n = text.size();
        const char16_t *units = text.utf16();
        for (qsizetype i = 0; i < n; ++i) {
#if defined(__SSE2__)
            // Eight plain characters at a time, as most of a path is.
            while (i + 8 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
                const __m128i special = _mm_or_si128(
                    _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7e))),
                    _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))); // signed: 0x8000 and above count as below 0x20
                if (_mm_movemask_epi8(special))
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(v, v));
                out += 8;
                i += 8;
            }
            if (i == n)
                break;
#endif
            char32_t c = units[i];
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                *out++ = char(c);
                continue;
            }
            if (c < 0x80) {
                *out++ = '\\';
                switch (c) {
                case '\\': *out++ = '\\'; break;
                case '\n': *out++ = 'n'; break;
                case '\t': *out++ = 't'; break;
                case '\r': *out++ = 'r'; break;
                default:
                    *out++ = 'x';
                    *out++ = hex[c >> 4];
                    *out++ = hex[c & 15];
                }
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
            } else if (c >= 0xDC80 && c <= 0xDCFF) {
                *out++ = '\\';
                *out++ = 'x';
                *out++ = hex[(c >> 4) & 15];
                *out++ = hex[c & 15];
                continue;
            }
            // A lone surrogate that stands for no byte cannot come from a listing.
            if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
            } else if (c < 0x10000) {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
            } else {
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *out++ = char(0x80 | (c & 0x3F));
        }
        m_size = size_t(out - m_buffer);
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

// Each level is let go once it has been printed, while its memory is still at hand:
// one pass over the tree rather than one to print and one more to free it.
void printListing(Listing &&listing, qsizetype prefixSize, Output &out)
{
    static const QString dir = QStringLiteral("dir");
    for (FilesystemObject &item : listing) {
        FSDirectory *folder = item.isDirectory() ? &item.directory() : nullptr;
        const FSFile *file = item.asFile();
        out.put(folder ? QStringView(dir) : QStringView(rawValue(file->type)));
        out.put('\t');
        out.put(QStringView(folder ? folder->path : file->path).mid(prefixSize));
        out.put('\n');
        if (folder)
            printListing(std::move(folder->files), prefixSize, out);
    }
    Listing().swap(listing);
}

int list(const char *dir)
{
    QString folder = PosixFiles::pathFromNative(dir, qsizetype(std::strlen(dir)));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The listing as FilesystemManager::files() makes it for a folder it is given.
    Listing listing = FolderListing::list(folder);
    const qsizetype prefixSize = folder.endsWith(QLatin1Char('/')) ? folder.size() : folder.size() + 1;
    Output out;
    printListing(std::move(listing), prefixSize, out);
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
