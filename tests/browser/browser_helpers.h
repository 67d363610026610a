#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Folders and files made by their exact bytes, for the browser's screens.
namespace BrowserFixture {

// Makes the file (and the folders above it) under `root`; `relative` is the native
// name, "/"-separated. Returns the path as the program carries it.
QString file(const QString &root, const QByteArray &relative, const QByteArray &data = {});
QString folder(const QString &root, const QByteArray &relative);
// Removes a file or a whole folder, by path.
void remove(const QString &path);

} // namespace BrowserFixture
