#include "managers/PlaylistManager.h"

#include "model/PlaylistsFile.h"
#include "platform/AppInfo.h"
#include "platform/CloudContainer.h"
#include "platform/Console.h"
#include "platform/FileCoordinator.h"
#include "platform/PosixFiles.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

const QString kCloudStoresPlaylists = QStringLiteral("CloudStoresPlaylists");

void print(const char *line)
{
    Console::printLine(QString::fromUtf8(line));
}

QString fileIn(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(PlaylistsFile::fileName);
}

// Both places are resolved afresh each time: the user may sign in or out, and a
// folder may be removed while the program runs.
std::optional<QString> deviceFolder()
{
    return AppInfo::documentsDirectory(); // created when missing; the error is dropped
}

std::optional<QString> cloudFolder()
{
    const auto folder = CloudContainer::documentsPath();
    // The container's Documents folder belongs to the application: made when
    // missing, as the device folder is, so that a fresh container can hold the file.
    if (folder)
        QDir().mkpath(*folder);
    return folder;
}

QString canonicalTarget(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Playlist>();
    qRegisterMetaType<PlaylistItem>();
    // The token is asked for only when the key is on.
    const bool cloud = UserDefaults::standard().boolValue(kCloudStoresPlaylists) && CloudContainer::hasIdentityToken();
    Loaded loaded = load(cloud ? StorageLocation::cloud : StorageLocation::local);
    m_playlists = std::move(loaded.playlists);
    m_unreadableFile = std::move(loaded.unreadableFile);
}

void PlaylistManager::setPlaylists(const QList<Playlist> &playlists)
{
    m_playlists = playlists;
    Q_EMIT playlistsChanged();
}

QVariantList PlaylistManager::playlistValues() const
{
    QVariantList values;
    values.reserve(m_playlists.size());
    for (const Playlist &playlist : m_playlists)
        values.append(QVariant::fromValue(playlist));
    return values;
}

QList<Playlist> PlaylistManager::loadPlaylists(StorageLocation from)
{
    return load(from).playlists;
}

PlaylistManager::Loaded PlaylistManager::load(StorageLocation from)
{
    switch (from) {
    case StorageLocation::local:
        return loadLocal();
    case StorageLocation::cloud:
        return loadCloud();
    case StorageLocation::external:
        break;
    }
    print("Not implemented");
    return {};
}

PlaylistManager::Loaded PlaylistManager::loadLocal()
{
    const auto folder = deviceFolder();
    if (!folder) {
        print("Could not load playlists JSON, starting from scratch");
        return {};
    }
    const QString path = fileIn(*folder);
    PlaylistsFile::ReadResult read = PlaylistsFile::read(path);
    if (read.playlists) {
        print("Loading playlists JSON from On My Device");
        return {std::move(*read.playlists), std::nullopt};
    }
    print("Could not load playlists JSON, starting from scratch");
    return {{}, read.unreadable ? std::optional<QString>(path) : std::nullopt};
}

PlaylistManager::Loaded PlaylistManager::loadCloud()
{
    const auto folder = cloudFolder();
    if (!folder) {
        print("Could not load playlists JSON from iCloud, trying On My Device");
        return loadLocal();
    }
    Loaded result;
    // Synchronous: returns once the read has run, or at once when it cannot be
    // coordinated (then nothing is printed and the store starts empty).
    FileCoordinator::coordinateReading(fileIn(*folder), [&result](const QString &path) {
        print("Loading playlists JSON from iCloud");
        PlaylistsFile::ReadResult read = PlaylistsFile::read(path);
        result.playlists = read.playlists.value_or(QList<Playlist>{});
        if (read.unreadable)
            result.unreadableFile = path;
    });
    return result;
}

void PlaylistManager::createPlaylist(const QString &name)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_playlists.append(Playlist{id, name, QList<PlaylistItem>{}});
    Q_EMIT playlistsChanged();
    savePlaylists();
}

void PlaylistManager::addItem(const QString &path, const QString &toPlaylistWithID)
{
    for (Playlist &playlist : m_playlists) {
        if (playlist.id != toPlaylistWithID)
            continue;
        const qint64 order = playlist.items ? playlist.items->size() : 0;
        playlist.appendItem(order, path);
        Q_EMIT playlistsChanged();
        savePlaylists();
        return;
    }
}

void PlaylistManager::savePlaylists()
{
    save(/*cloudAllowed=*/true);
}

void PlaylistManager::save(bool cloudAllowed)
{
    const auto bytes = PlaylistsFile::encode(m_playlists);
    if (!bytes) {
        print("Error while encoding playlists");
        return;
    }
    if (cloudAllowed && UserDefaults::standard().boolValue(kCloudStoresPlaylists))
        saveToCloud(*bytes);
    else
        saveToDevice(*bytes);
}

void PlaylistManager::saveToCloud(const QByteArray &bytes)
{
    print("Saving playlists to iCloud");
    const auto folder = cloudFolder();
    if (!folder) {
        print("Error while saving playlists to iCloud, falling back to On My Device");
        // Off for good: the next saves go to the device without asking again.
        UserDefaults::standard().setValue(kCloudStoresPlaylists, false);
        // Once more from the start, straight to the device whatever the settings
        // file manages to keep.
        save(/*cloudAllowed=*/false);
        return;
    }
    // When the write cannot be coordinated nothing is written and nothing printed.
    FileCoordinator::coordinateWriting(fileIn(*folder), [this, &bytes](const QString &path) {
        if (!keepUnreadableFile(path) || !PlaylistsFile::writeAtomically(path, bytes).isEmpty()) {
            print("Error while saving playlists to iCloud");
            return;
        }
        print("Saved playlists to iCloud");
    });
}

void PlaylistManager::saveToDevice(const QByteArray &bytes)
{
    print("Saving playlists to On My Device");
    const auto folder = deviceFolder();
    if (!folder) {
        print("Error while saving playlists");
        return;
    }
    const QString path = fileIn(*folder);
    if (!keepUnreadableFile(path) || !PlaylistsFile::writeAtomically(path, bytes).isEmpty()) {
        print("Error while saving playlists");
        return;
    }
    print("Saved playlists to On My Device");
}

bool PlaylistManager::keepUnreadableFile(const QString &target)
{
    if (!m_unreadableFile || canonicalTarget(*m_unreadableFile) != canonicalTarget(target))
        return true;
    if (!PosixFiles::itemExists(target)) {
        m_unreadableFile.reset(); // gone since the load: nothing to keep
        return true;
    }
    const auto kept = PlaylistsFile::moveAside(target);
    if (!kept)
        return false;
    m_unreadableFile.reset();
    Console::printLine(QStringLiteral("Kept the unreadable playlists file as ") + *kept);
    return true;
}
