#include "model/PlaylistsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace PlaylistsFile {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

std::optional<QString> textMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string &>());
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
    try {
        const std::string text = array.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

std::optional<QList<Playlist>> decode(const QByteArray &bytes)
{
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
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Only a file can be kept aside and replaced; anything else at that name is
    // left alone, and writing there fails.
    const bool isFile = info.isFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, isFile};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, isFile};
    auto playlists = decode(bytes);
    if (!playlists)
        return {std::nullopt, isFile};
    return {std::move(playlists), false};
}

QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // On disk before the rename, so that a power cut cannot leave an empty file.
    if (::fsync(file.handle()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

std::optional<QString> moveAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    const QString stem = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        const QByteArray to = QFile::encodeName(candidate);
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
