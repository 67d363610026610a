#include "model/PlaylistsFile.h"

#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/PosixFiles.h"
#include "platform/Utf8.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace PlaylistsFile {

namespace {

// A text that UTF-8 cannot hold (a lone surrogate: a byte of a name that was not
// UTF-8) makes the whole encoding fail rather than turn into "?".
struct Unencodable
{
};

std::string utf8(const QString &text)
{
    const std::optional<QByteArray> bytes = Utf8::encode(text);
    if (!bytes)
        throw Unencodable();
    return bytes->toStdString();
}

std::optional<QString> textMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    // The parser has checked the UTF-8; a leading U+FEFF is part of the text.
    const std::string &text = it->get_ref<const std::string &>();
    return Utf8::decode(text.data(), qsizetype(text.size()));
}

// A JSON integer that fits in 64 signed bits; fractions, exponents and larger
// numbers are not orders.
std::optional<qint64> orderMember(const Json &object)
{
    const auto it = object.find("order");
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    if (it->is_number_integer())
        return qint64(it->get<std::int64_t>());
    return std::nullopt;
}

std::optional<PlaylistItem> decodeItem(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto order = orderMember(object);
    const auto path = textMember(object, "path");
    if (!order || !path)
        return std::nullopt;
    return PlaylistItem{*order, *path};
}

std::optional<Playlist> decodePlaylist(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    auto id = textMember(object, "id");
    auto name = textMember(object, "name");
    if (!id || !name)
        return std::nullopt;
    Playlist playlist{std::move(*id), std::move(*name), std::nullopt};
    const auto items = object.find("items");
    if (items == object.end() || items->is_null())
        return playlist;
    if (!items->is_array())
        return std::nullopt;
    QList<PlaylistItem> list;
    list.reserve(qsizetype(items->size()));
    for (const Json &entry : *items) {
        auto item = decodeItem(entry);
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    playlist.items = std::move(list);
    return playlist;
}

} // namespace

std::optional<QByteArray> encode(const QList<Playlist> &playlists)
{
    Json array = Json::array();
    try {
        for (const Playlist &playlist : playlists) {
            Json object = Json::object();
            object["id"] = utf8(playlist.id);
            object["name"] = utf8(playlist.name);
            if (playlist.items) {
                Json items = Json::array();
                for (const PlaylistItem &item : *playlist.items) {
                    Json entry = Json::object();
                    entry["order"] = std::int64_t(item.order);
                    entry["path"] = utf8(item.path);
                    items.push_back(std::move(entry));
                }
                object["items"] = std::move(items);
            }
            array.push_back(std::move(object));
        }
        const std::string text = array.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const Unencodable &) {
        return std::nullopt;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

std::optional<QList<Playlist>> decode(const QByteArray &bytes)
{
    // The parser takes a NUL byte for the end of the input and would read only what
    // comes before it; JSON text holds none anywhere.
    if (bytes.contains('\0'))
        return std::nullopt;
    const Json root = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_array())
        return std::nullopt;
    QList<Playlist> playlists;
    playlists.reserve(qsizetype(root.size()));
    for (const Json &object : root) {
        auto playlist = decodePlaylist(object);
        if (!playlist)
            return std::nullopt;
        playlists.append(std::move(*playlist));
    }
    return playlists;
}

ReadResult read(const QString &path)
{
    int cause = 0;
    const FileHandle handle = FileHandle::openRegularFile(path, &cause);
    if (!handle.isValid()) {
        // Nothing there: nothing to read. Something that is no regular file (a FIFO,
        // a device, a folder, a loop of links) is neither read nor ever replaced; a
        // regular file that cannot be opened is kept aside before the first save.
        const QByteArray native = PosixFiles::nativePath(path);
        struct stat st;
        const bool regular = stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
        return {std::nullopt, regular && cause != ENOENT};
    }
    // A regular file: read to its end, whatever size it had when it was opened.
    QFile file;
    if (!file.open(handle.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {std::nullopt, true};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, true};
    auto playlists = decode(bytes);
    if (!playlists)
        return {std::nullopt, true};
    return {std::move(playlists), false};
}

namespace {

QString describeWrite(int error, const QString &path)
{
    return PosixFiles::describe(error, PosixFiles::Action::write, PosixFiles::displayName(path));
}

} // namespace

namespace {

// Where a link that leads nowhere yet would lead: its last link's target, in a folder
// that exists, with the folder's own links resolved. None for a loop, a target that
// names no file (".", "..", a trailing slash), or one that exists after all.
std::optional<QByteArray> danglingTarget(QByteArray link)
{
    for (int hops = 0; hops < 40; ++hops) {
        char text[PATH_MAX];
        const ssize_t n = ::readlink(link.constData(), text, sizeof text);
        if (n <= 0 || size_t(n) >= sizeof text)
            return std::nullopt;
        QByteArray target(text, n);
        const qsizetype slash = link.lastIndexOf('/');
        if (!target.startsWith('/'))
            target = (slash < 0 ? QByteArray(".") : link.left(slash)) + '/' + target;
        struct stat st;
        if (::lstat(target.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                return std::nullopt;
            link = target;
            continue;
        }
        if (errno != ENOENT)
            return std::nullopt;
        const qsizetype cut = target.lastIndexOf('/');
        const QByteArray name = target.mid(cut + 1);
        if (name.isEmpty() || name == "." || name == "..")
            return std::nullopt;
        char folder[PATH_MAX];
        if (!::realpath(cut == 0 ? "/" : target.left(cut).constData(), folder))
            return std::nullopt;
        const QByteArray resolved(folder);
        return (resolved == "/" ? QByteArray() : resolved) + '/' + name;
    }
    return std::nullopt;
}

} // namespace

QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    QByteArray target = PosixFiles::nativePath(path);
    if (target.isEmpty())
        return describeWrite(EINVAL, path);
    // The file replaced is the one at the path or, for a link, the regular file the
    // link leads to (the link stays). Anything else there is never replaced.
    mode_t mode = 0666; // for a new file, less the umask
    bool keepMode = false;
    bool madeThroughLink = false;
    struct stat st;
    if (lstat(target.constData(), &st) == 0) {
        int cause = 0;
        const FileHandle linked = S_ISLNK(st.st_mode) ? FileHandle::openRegularFile(path, &cause) : FileHandle();
        if (S_ISLNK(st.st_mode) && !linked.isValid() && cause == ENOENT) {
            // A link to a file not made yet: the file is made where it leads, as
            // editors do, and the link stays.
            const std::optional<QByteArray> made = danglingTarget(target);
            if (!made)
                return describeWrite(PosixFiles::kNotRegularFile, path);
            target = *made;
            madeThroughLink = true;
        } else if (S_ISLNK(st.st_mode)) {
            if (!linked.isValid())
                return describeWrite(cause, path);
            char resolved[4096];
            const QByteArray proc = linked.procPath().toLatin1();
            const ssize_t n = ::readlink(proc.constData(), resolved, sizeof resolved);
            if (n <= 0 || size_t(n) >= sizeof resolved || fstat(linked.fd(), &st) != 0)
                return describeWrite(EINVAL, path);
            target = QByteArray(resolved, n);
        } else if (!S_ISREG(st.st_mode)) {
            return describeWrite(S_ISDIR(st.st_mode) ? EISDIR : PosixFiles::kNotRegularFile, path);
        }
        if (!madeThroughLink) {
            mode = st.st_mode & 07777;
            keepMode = true;
        }
    }

    // A new file beside the target, under a name nobody else uses, then renamed
    // over it: a reader sees the old content or the new one, never a part.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return describeWrite(errno, path);
    }
    if (fd < 0)
        return describeWrite(EEXIST, path);
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return describeWrite(error, path);
    };
    if (keepMode && ::fchmod(fd, mode) != 0)
        return fail(errno);
    if (const int error = FileIo::writeAll(fd, bytes.constData(), bytes.size()))
        return fail(error);
    // On disk before the rename, so that a power cut cannot leave an empty file.
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return describeWrite(error, path);
    }
    // A file made through a link never replaces what appeared there meanwhile.
    int renamed = madeThroughLink
        ? ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        : ::rename(temporary.constData(), target.constData());
    if (renamed != 0 && madeThroughLink && (errno == EINVAL || errno == ENOSYS))
        renamed = ::rename(temporary.constData(), target.constData());
    if (renamed != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return describeWrite(error, path);
    }
    return {};
}

std::optional<QString> moveAside(const QString &path)
{
    const QByteArray from = PosixFiles::nativePath(path);
    if (from.isEmpty())
        return std::nullopt;
    const QString stem = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        const QByteArray to = PosixFiles::nativePath(candidate);
        int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No atomic no-replace rename here: a hard link never replaces either.
            rc = ::link(from.constData(), to.constData());
            if (rc == 0 && ::unlink(from.constData()) != 0) {
                ::unlink(to.constData());
                return std::nullopt;
            }
        }
        if (rc == 0)
            return candidate;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace PlaylistsFile
