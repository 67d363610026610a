#include "managers/FolderListing.h"

#include "model/Text.h"
#include "platform/Console.h"
#include "platform/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderListing {

namespace {

// Names are examined where they are: as the UTF-8 bytes the folder listing gives
// (so an entry of an unknown kind costs no text at all) or as UTF-16 text. Every
// character the rules look at is ASCII, the same code unit in both.
template <typename Unit>
struct Name {
    const Unit *data;
    qsizetype size;
};

template <typename Unit>
qsizetype lastDot(Name<Unit> n)
{
    for (qsizetype i = n.size - 1; i >= 0; --i)
        if (n.data[i] == Unit('.'))
            return i;
    return -1;
}

// Lower-casing a character outside ASCII never gives one of the table's letters
// (the one non-ASCII capital whose lower case is ASCII is the Kelvin sign, and no
// extension has a "k"), so an ASCII comparison is the lower-cased one.
template <typename Unit>
bool equalsLowered(const Unit *s, qsizetype n, QLatin1StringView lower)
{
    if (n != lower.size())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Unit>>(s[i]);
        if (c >= 0x80 || (c >= 'A' && c <= 'Z' ? c + 32 : c) != static_cast<unsigned char>(lower.data()[i]))
            return false;
    }
    return true;
}

struct Kind {
    QLatin1StringView extension;
    FileType type;
};

const Kind kKinds[] = {
    {QLatin1StringView("mp3"), FileType::audio}, {QLatin1StringView("m4a"), FileType::audio},
    {QLatin1StringView("wav"), FileType::audio}, {QLatin1StringView("alac"), FileType::audio},
    {QLatin1StringView("png"), FileType::image}, {QLatin1StringView("jpg"), FileType::image},
    {QLatin1StringView("jpeg"), FileType::image}, {QLatin1StringView("tif"), FileType::image},
    {QLatin1StringView("tiff"), FileType::image}, {QLatin1StringView("heic"), FileType::image},
    {QLatin1StringView("txt"), FileType::text}, {QLatin1StringView("pdf"), FileType::pdf},
    {QLatin1StringView("zip"), FileType::zip},
};
const QLatin1StringView kIcloud("icloud");

// The kind, and the lower-cased extension of the name itself (a table entry, or
// "icloud" when the kind comes from the extension before it).
template <typename Unit>
std::optional<FileType> kindOf(Name<Unit> n, QLatin1StringView *extension)
{
    bool outer = true;
    for (;;) {
        const qsizetype dot = lastDot(n);
        if (dot < 0)
            return std::nullopt;
        const Unit *ext = n.data + dot + 1;
        const qsizetype extSize = n.size - dot - 1;
        if (equalsLowered(ext, extSize, kIcloud)) {
            if (outer && extension)
                *extension = kIcloud;
            outer = false;
            n.size = dot;
            continue;
        }
        for (const Kind &kind : kKinds) {
            if (equalsLowered(ext, extSize, kind.extension)) {
                if (outer && extension)
                    *extension = kind.extension;
                return kind.type;
            }
        }
        return std::nullopt;
    }
}

char32_t firstCodePoint(Name<char> n)
{
    return n.size > 0 ? QString::fromUtf8(n.data, std::min<qsizetype>(n.size, 4)).toUcs4().value(0) : 0;
}

char32_t firstCodePoint(Name<char16_t> n)
{
    if (n.size == 0)
        return 0;
    if (QChar::isHighSurrogate(n.data[0]) && n.size > 1)
        return QChar::surrogateToUcs4(n.data[0], n.data[1]);
    return n.data[0];
}

// ".Song.mp3.icloud" stands for "Song.mp3". The leading "." must be a character of
// its own (a combining mark after it would join it), and something must be left.
template <typename Unit>
Name<Unit> placeholderTarget(Name<Unit> n)
{
    constexpr qsizetype suffix = 7; // ".icloud"
    if (n.size <= suffix + 1 || n.data[0] != Unit('.') || n.data[n.size - suffix] != Unit('.'))
        return n;
    for (qsizetype i = 0; i < 6; ++i)
        if (n.data[n.size - 6 + i] != Unit(kIcloud.data()[i]))
            return n;
    const Name<Unit> rest{n.data + 1, n.size - 1};
    if (static_cast<std::make_unsigned_t<Unit>>(rest.data[0]) >= 0x80) {
        const char32_t c = firstCodePoint(rest);
        if (QChar::isMark(c) || c == 0x200D)
            return n;
    }
    return {n.data + 1, n.size - 1 - suffix};
}

Name<char16_t> view(const QString &s)
{
    return {reinterpret_cast<const char16_t *>(s.constData()), s.size()};
}

// Rank of each kind in the text order of its raw value.
int kindRank(FileType type)
{
    static const auto ranks = [] {
        std::array<FileType, 6> kinds{FileType::audio, FileType::image, FileType::text,
                                      FileType::pdf, FileType::zip, FileType::notSet};
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](FileType a, FileType b) { return Text::less(rawValue(a), rawValue(b)); });
        std::array<int, 6> out{};
        for (int i = 0; i < 6; ++i)
            out[size_t(kinds[size_t(i)])] = i;
        return out;
    }();
    return ranks[size_t(type)];
}

void printEnumerating(const QString &folder)
{
    Console::printLine(QStringLiteral("Enumerating files in '") + folderURLText(folder) + QStringLiteral("'."));
}

struct Entries {
    QByteArray names;             // every name, each followed by NUL
    std::vector<qsizetype> start; // offset of each name
    std::vector<bool> isDirectory;
    Name<char> at(size_t i) const
    {
        const qsizetype end = i + 1 < start.size() ? start[i + 1] - 1 : names.size() - 1;
        return {names.constData() + start[i], end - start[i]};
    }
};

// Every entry of the folder open at `dirfd`, with its kind from the listing itself
// (d_type), asking the file system only where the listing does not say. One buffer
// serves a whole tree: a folder's entries are copied out before its sub-folders
// are read.
int readEntries(int dirfd, std::vector<char> &buffer, Entries &entries)
{
    for (;;) {
        const ssize_t n = getdents64(dirfd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        for (ssize_t offset = 0; offset < n;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer.data() + offset);
            offset += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            bool isDirectory = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isDirectory = fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            entries.start.push_back(entries.names.size());
            entries.names.append(name, qsizetype(strlen(name)) + 1);
            entries.isDirectory.push_back(isDirectory);
        }
    }
}

bool isAscii(Name<char> n)
{
    for (qsizetype i = 0; i < n.size; ++i)
        if (static_cast<unsigned char>(n.data[i]) >= 0x80)
            return false;
    return true;
}

QString joinedPath(const QString &prefix, Name<char> n)
{
    QString path;
    path.reserve(prefix.size() + n.size);
    path += prefix;
    if (isAscii(n))
        path += QLatin1StringView(n.data, n.size);
    else
        path += QString::fromUtf8(n.data, n.size);
    return path;
}

Listing listOpenFolder(int dirfd, const QString &path, std::vector<char> &buffer)
{
    Entries entries;
    if (const int error = readEntries(dirfd, buffer, entries)) {
        Console::printLine(PosixFiles::describe(error, PosixFiles::Action::open, PosixFiles::displayName(path)));
        return {};
    }
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');

    std::vector<FSDirectory> folders;
    std::vector<FSFile> files;
    files.reserve(entries.start.size());
    for (size_t i = 0; i < entries.start.size(); ++i) {
        const Name<char> name = entries.at(i);
        if (entries.isDirectory[i]) {
            FSDirectory folder;
            folder.path = joinedPath(prefix, name);
            folder.name = folder.path.mid(prefix.size());
            printEnumerating(folder.path);
            const int sub = openat(dirfd, name.data, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                folder.files = listOpenFolder(sub, folder.path, buffer);
                close(sub);
            } else if (errno != ENOENT) {
                Console::printLine(PosixFiles::describe(errno, PosixFiles::Action::open, folder.name));
            }
            folders.push_back(std::move(folder));
            continue;
        }
        const Name<char> resolved = placeholderTarget(name);
        QLatin1StringView extension;
        const std::optional<FileType> type = kindOf(resolved, &extension);
        if (!type)
            continue;
        FSFile file;
        file.path = joinedPath(prefix, resolved);
        file.name = file.path.mid(prefix.size(), file.path.size() - prefix.size() - extension.size() - 1);
        file.extension = extension;
        file.type = *type;
        files.push_back(std::move(file));
    }

    std::stable_sort(folders.begin(), folders.end(),
                     [](const FSDirectory &a, const FSDirectory &b) { return Text::less(a.name, b.name); });
    // By name, then stably by kind: grouped by kind, by name within each kind.
    std::stable_sort(files.begin(), files.end(), [](const FSFile &a, const FSFile &b) {
        const int ra = kindRank(a.type);
        const int rb = kindRank(b.type);
        return ra != rb ? ra < rb : Text::less(a.name, b.name);
    });

    Listing listing;
    listing.reserve(folders.size() + files.size());
    for (FSDirectory &folder : folders)
        listing.emplace_back(std::move(folder));
    for (FSFile &file : files)
        listing.emplace_back(std::move(file));
    return listing;
}

} // namespace

QString folderURLText(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QString absolute = QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder);
    if (!absolute.endsWith(QLatin1Char('/')))
        absolute += QLatin1Char('/');
    // A path's characters as a URL path keeps them: letters, digits, "-._~",
    // "!$&'()*+,;=", ":", "@" and "/"; every other byte of the UTF-8 form is escaped.
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = absolute.toUtf8();
    QString url;
    url.reserve(7 + utf8.size() + utf8.size() / 4);
    url += QLatin1StringView("file://");
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || (c && std::strchr("-._~!$&'()*+,;=:@/", c))) {
            url += QLatin1Char(char(c));
        } else {
            url += QLatin1Char('%');
            url += QLatin1Char(hex[c >> 4]);
            url += QLatin1Char(hex[c & 15]);
        }
    }
    return url;
}

Listing list(const QString &path)
{
    printEnumerating(path);
    const QByteArray native = PosixFiles::nativePath(path);
    struct stat st;
    if (native.isEmpty() || stat(native.constData(), &st) != 0)
        return {}; // nothing there: no message beyond the line above
    const int dirfd = open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) {
        Console::printLine(PosixFiles::describe(errno, PosixFiles::Action::open, PosixFiles::displayName(path)));
        return {};
    }
    std::vector<char> buffer(64 * 1024);
    Listing listing = listOpenFolder(dirfd, path, buffer);
    close(dirfd);
    return listing;
}

QString resolvedPlaceholderName(const QString &name)
{
    const Name<char16_t> n = view(name);
    const Name<char16_t> target = placeholderTarget(n);
    return target.size == n.size ? name : name.mid(target.data - n.data, target.size);
}

std::optional<FileType> fileTypeForName(const QString &name)
{
    return kindOf(view(name), nullptr);
}

std::optional<QString> extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    return name.mid(dot + 1);
}

QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

} // namespace FolderListing
