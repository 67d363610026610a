#pragma once

#include <QByteArray>
#include <QString>

// Names for files the program makes, and the folder part of a path.
namespace FileNames {

// The folder that holds `path` (a path of the system's bytes): all before its last
// "/", and "/" for an item at the root or a name without a folder.
QByteArray folderOf(const QByteArray &path);

// The n-th name tried where `name` is taken: "Song.mp3" -> "Song 2.mp3"; "README" ->
// "README 2"; ".hidden" -> ".hidden 2".
QByteArray alternate(const QByteArray &name, int n);
QString alternate(const QString &name, int n);

// `count` letters and digits drawn at random: a part of a name that no other file has
// but by a chance too small to matter (a taken one is drawn again).
QByteArray randomLetters(int count);
// Whether the first `count` characters of `text` are such letters and digits.
bool areRandomLetters(const char *text, int count);

} // namespace FileNames
