#include "managers/FolderListing.h"

#include "model/Text.h"
#include "platform/Console.h"
#include "platform/PosixFiles.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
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
bool equalsLowered(const Unit *s, qsizetype n, const QString &lower)
{
    if (n != lower.size())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Unit>>(s[i]);
        if (c >= 0x80 || (c >= 'A' && c <= 'Z' ? c + 32 : c) != lower[i].unicode())
            return false;
    }
    return true;
}

struct Kind {
    QString extension; // lower case; every listed file shares these texts
    FileType type;
};

const Kind *kinds(qsizetype *count)
{
    static const Kind table[] = {
        {QStringLiteral("mp3"), FileType::audio}, {QStringLiteral("m4a"), FileType::audio},
        {QStringLiteral("wav"), FileType::audio}, {QStringLiteral("alac"), FileType::audio},
        {QStringLiteral("png"), FileType::image}, {QStringLiteral("jpg"), FileType::image},
        {QStringLiteral("jpeg"), FileType::image}, {QStringLiteral("tif"), FileType::image},
        {QStringLiteral("tiff"), FileType::image}, {QStringLiteral("heic"), FileType::image},
        {QStringLiteral("txt"), FileType::text}, {QStringLiteral("pdf"), FileType::pdf},
        {QStringLiteral("zip"), FileType::zip},
    };
    *count = std::size(table);
    return table;
}

const QString &icloudExtension()
{
    static const QString text = QStringLiteral("icloud");
    return text;
}

// The kind, and the lower-cased extension of the name itself (a table entry, or
// "icloud" when the kind comes from the extension before it).
template <typename Unit>
std::optional<FileType> kindOf(Name<Unit> n, const QString **extension)
{
    qsizetype count = 0;
    const Kind *table = kinds(&count);
    bool outer = true;
    for (;;) {
        const qsizetype dot = lastDot(n);
        if (dot < 0)
            return std::nullopt;
        const Unit *ext = n.data + dot + 1;
        const qsizetype extSize = n.size - dot - 1;
        if (equalsLowered(ext, extSize, icloudExtension())) {
            if (outer && extension)
                *extension = &icloudExtension();
            outer = false;
            n.size = dot;
            continue;
        }
        for (qsizetype i = 0; i < count; ++i) {
            if (equalsLowered(ext, extSize, table[i].extension)) {
                if (outer && extension)
                    *extension = &table[i].extension;
                return table[i].type;
            }
        }
        return std::nullopt;
    }
}

char32_t firstCodePoint(Name<char> n)
{
    // Utf8::decode, not QString::fromUtf8, which would drop a leading U+FEFF.
    return n.size > 0 ? Utf8::decode(n.data, std::min<qsizetype>(n.size, 4)).toUcs4().value(0) : 0;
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
        if (n.data[n.size - 6 + i] != Unit("icloud"[i]))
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

QString enumeratingLine(const QString &folder)
{
    return QStringLiteral("Enumerating files in '") + folderURLText(folder) + QStringLiteral("'.");
}

// The memory a listing works in, shared by every folder of one tree: the buffer
// the kernel fills, and the names and kinds of the entries of the folders being
// read, as stacks (a folder's entries are on top while its sub-folders are read).
struct Scratch {
    struct Entry {
        qsizetype offset;
        qsizetype size;
        bool isDirectory;
    };
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    std::string names;
    std::vector<Entry> entries;
    Name<char> name(const Entry &e) const { return {names.data() + e.offset, e.size}; }

    // Reused by every folder: the files of one folder are made, sorted and moved
    // into its listing before the next folder's are.
    struct Key {
        int group;
        QString name; // canonical
    };
    std::vector<FSFile> files;
    std::vector<Key> keys;
    std::vector<uint32_t> order;

    const Control &control;
    qsizetype entriesRead = 0;
    bool stopped = false;     // the listing ended early; everything read is dropped
    // Printed once the listing is complete: a listing that ends early prints none.
    // A folder's line is kept as its path (shared with the listing, no text of its
    // own) and made only when it is printed.
    struct Line {
        QString text;
        bool isFolder; // text is the folder's path
    };
    std::vector<Line> lines;

    bool cancelled() const { return control.cancelled && control.cancelled->load(std::memory_order_relaxed); }
    void print(const QString &line) { lines.push_back({line, false}); }
    void announce(const QString &folder) { lines.push_back({folder, true}); }
};

// Every entry of the folder open at `dirfd`, with its kind from the listing itself
// (d_type), asking the file system only where the listing does not say.
int readEntries(int dirfd, Scratch &scratch)
{
    for (;;) {
        if (scratch.cancelled()) {
            scratch.stopped = true;
            return 0;
        }
        const ssize_t n = getdents64(dirfd, scratch.buffer.data(), scratch.buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        for (ssize_t offset = 0; offset < n;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(scratch.buffer.data() + offset);
            offset += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // gone since the listing
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
            }
            // FIFOs, sockets and devices are no files to play or show: opening one
            // could wait for ever. Links are listed as they are, never followed.
            if (type != DT_DIR && type != DT_REG && type != DT_LNK)
                continue;
            const bool isDirectory = type == DT_DIR;
            const size_t size = strlen(name);
            scratch.entries.push_back({qsizetype(scratch.names.size()), qsizetype(size), isDirectory});
            scratch.names.append(name, size + 1);
            if (scratch.control.mostEntries >= 0 && ++scratch.entriesRead > scratch.control.mostEntries) {
                scratch.stopped = true;
                return 0;
            }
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
        path += PosixFiles::pathFromNative(n.data, n.size);
    return path;
}

// The part of `text` from `from` on, in text's own memory. It ends where `text`
// does, so it is as terminated as any string.
QString tailOf(const QString &text, qsizetype from)
{
    QStringPrivate tail = text.data_ptr(); // shares the block
    tail.setBegin(tail.data() + from);
    tail.size -= from;
    return QString(std::move(tail));
}

// A file's path and its name (the path's last component without the extension of
// `extensionSize` characters and its dot) in one block: the name, terminated, right
// after the path's own end: one allocation a file instead of two, and less memory to
// touch. Whichever of the two is changed first gets a block of its own.
void setPathAndName(FSFile &file, const QString &prefix, Name<char> n, qsizetype extensionSize)
{
    const bool ascii = isAscii(n);
    const QString converted = ascii ? QString() : PosixFiles::pathFromNative(n.data, n.size);
    const qsizetype last = ascii ? n.size : converted.size();
    const qsizetype pathSize = prefix.size() + last;
    const qsizetype nameSize = last - extensionSize - 1;
    QString path(pathSize + 1 + nameSize, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(path.data());
    std::copy_n(reinterpret_cast<const char16_t *>(prefix.constData()), prefix.size(), out);
    if (ascii)
        std::copy_n(reinterpret_cast<const unsigned char *>(n.data), n.size, out + prefix.size());
    else
        std::copy_n(reinterpret_cast<const char16_t *>(converted.constData()), last, out + prefix.size());
    std::copy_n(out + prefix.size(), nameSize, out + pathSize + 1);
    path.resize(pathSize); // terminates the path; the name after it stays
    QStringPrivate name = path.data_ptr();
    name.setBegin(name.data() + pathSize + 1);
    name.size = nameSize;
    file.name = QString(std::move(name));
    file.path = std::move(path);
}

// The order of the items: by group, then by name in the text order, then as the
// platform listed them (so that the sort is stable). Each name is made canonical
// once, not at every comparison, and the memory is the scratch's, reused by every
// folder: a folder of thousands of files sorts in a few milliseconds.
template <typename Item, typename Group>
const std::vector<uint32_t> &sortedOrder(Scratch &scratch, const std::vector<Item> &items, Group group)
{
    auto &keys = scratch.keys;
    auto &order = scratch.order;
    keys.clear();
    order.clear();
    keys.reserve(items.size());
    order.reserve(items.size());
    for (const Item &item : items)
        keys.push_back({group(item), Text::canonical(item.name)});
    for (uint32_t i = 0; i < uint32_t(items.size()); ++i)
        order.push_back(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const Scratch::Key &x = keys[a];
        const Scratch::Key &y = keys[b];
        if (x.group != y.group)
            return x.group < y.group;
        const int byName = Text::compareCanonical(x.name, y.name);
        return byName != 0 ? byName < 0 : a < b;
    });
    keys.clear(); // the names are the items' own: let them go with the items
    return order;
}

Listing listOpenFolder(int dirfd, const QString &path, Scratch &scratch)
{
    const size_t first = scratch.entries.size();
    const size_t namesSize = scratch.names.size();
    const int error = readEntries(dirfd, scratch);
    const size_t last = scratch.entries.size();
    const auto drop = [&] {
        scratch.entries.resize(first);
        scratch.names.resize(namesSize);
    };
    if (scratch.stopped) {
        drop();
        return {};
    }
    if (error) {
        drop();
        scratch.print(PosixFiles::describe(error, PosixFiles::Action::open, PosixFiles::displayName(path)));
        return {};
    }
    if (scratch.control.afterReading)
        scratch.control.afterReading(path);
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');

    // The sub-folders first, each read as it comes, in the platform's order.
    const size_t folderCount = size_t(std::count_if(scratch.entries.begin() + qsizetype(first),
                                                    scratch.entries.begin() + qsizetype(last),
                                                    [](const Scratch::Entry &e) { return e.isDirectory; }));
    std::vector<FSDirectory> folders;
    folders.reserve(folderCount);
    for (size_t i = first; i < last; ++i) {
        const Scratch::Entry entry = scratch.entries[i];
        if (!entry.isDirectory)
            continue;
        FSDirectory folder;
        folder.path = joinedPath(prefix, scratch.name(entry));
        folder.name = tailOf(folder.path, prefix.size());
        scratch.announce(folder.path);
        const int sub = openat(dirfd, scratch.name(entry).data, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            folder.files = listOpenFolder(sub, folder.path, scratch);
            close(sub);
            if (scratch.stopped) {
                drop();
                return {};
            }
        } else if (errno != ENOENT) {
            scratch.print(PosixFiles::describe(errno, PosixFiles::Action::open, folder.name));
        }
        folders.push_back(std::move(folder));
    }

    // Then the files, in memory that every folder reuses: no sub-folder is read
    // while they are made.
    std::vector<FSFile> &files = scratch.files;
    files.clear();
    files.reserve(last - first - folderCount);
    for (size_t i = first; i < last; ++i) {
        const Scratch::Entry entry = scratch.entries[i];
        if (entry.isDirectory)
            continue;
        const Name<char> resolved = placeholderTarget(scratch.name(entry));
        const QString *extension = nullptr;
        const std::optional<FileType> type = kindOf(resolved, &extension);
        if (!type)
            continue;
        FSFile &file = files.emplace_back();
        setPathAndName(file, prefix, resolved, extension->size());
        file.extension = *extension; // shared, not copied
        file.type = *type;
    }
    drop();

    Listing listing;
    listing.reserve(folders.size() + files.size());
    for (const uint32_t i : sortedOrder(scratch, folders, [](const FSDirectory &) { return 0; }))
        listing.emplace_back(std::move(folders[i]));
    // Grouped by kind, by name within each kind.
    for (const uint32_t i : sortedOrder(scratch, files, [](const FSFile &file) { return kindRank(file.type); }))
        listing.emplace_back(std::move(files[i]));
    files.clear();
    return listing;
}

} // namespace

QString folderURLText(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const bool isAbsolute = folder.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(folder);
    const QByteArray bytes = PosixFiles::nativePath(isAbsolute ? folder : QDir::current().absoluteFilePath(folder));
    // A path's characters as a URL path keeps them: letters, digits, "-._~",
    // "!$&'()*+,;=", ":", "@" and "/"; every other byte of the name is escaped, so
    // a byte that is not UTF-8 shows as itself.
    static const auto kept = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || (c && std::strchr("-._~!$&'()*+,;=:@/", c));
        return table;
    }();
    static const char hex[] = "0123456789ABCDEF";
    QByteArray url(7 + 3 * bytes.size() + 1, Qt::Uninitialized);
    char *out = url.data();
    out = std::copy_n("file://", 7, out);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (kept[c]) {
            *out++ = char(c);
        } else {
            *out++ = '%';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
    // A folder's URL ends in "/" (a path that has no bytes has no folder either).
    if (!bytes.isEmpty() && !bytes.endsWith('/'))
        *out++ = '/';
    return QString::fromLatin1(url.constData(), qsizetype(out - url.constData()));
}

Listing list(const QString &path)
{
    return *list(path, Control{});
}

std::optional<Listing> list(const QString &path, const Control &control)
{
    if (!control.announced)
        Console::printLine(enumeratingLine(path));
    const QByteArray native = PosixFiles::nativePath(path);
    struct stat st;
    if (native.isEmpty() || stat(native.constData(), &st) != 0)
        return Listing{}; // nothing there: no message beyond the line above
    const int dirfd = open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) {
        Console::printLine(PosixFiles::describe(errno, PosixFiles::Action::open, PosixFiles::displayName(path)));
        return Listing{};
    }
    Scratch scratch{.control = control};
    Listing listing = listOpenFolder(dirfd, path, scratch);
    // Removed (or replaced) while it was read: what was read of it is no more.
    struct stat opened;
    if (fstat(dirfd, &opened) != 0 || stat(native.constData(), &st) != 0 || st.st_dev != opened.st_dev
        || st.st_ino != opened.st_ino)
        listing.clear();
    close(dirfd);
    if (scratch.stopped)
        return std::nullopt;
    Console::printLines(qsizetype(scratch.lines.size()), [&](qsizetype i) {
        const Scratch::Line &line = scratch.lines[size_t(i)];
        return line.isFolder ? enumeratingLine(line.text) : line.text;
    });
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
