#pragma once

#include "model/Playlist.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace PlaylistsTest {

// A playlist list as one line: "id/name/[order:path,...]" per playlist, "-" for a
// playlist without a list, playlists joined by " ; ".
QString describe(const QList<Playlist> &playlists);

QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes); // makes the folder

// The names in a folder, sorted (hidden ones too: a stray temporary file shows).
QStringList entries(const QString &folder);

// Runs fn with the file-system rights of an ordinary user even when the tests run
// as root, which ignores permission bits: the folders are handed to that user for
// the time of the call.
void withoutRootRights(const QStringList &folders, const std::function<void()> &fn);

} // namespace PlaylistsTest
