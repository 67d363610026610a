#pragma once

#include <QString>

// The user's pictures: the XDG Pictures folder. Saving a picture copies its file in
// under a name nothing has yet; nothing there is ever replaced.
namespace PictureLibrary {

// Where pictures are saved (the desktop's Pictures folder, which may not exist yet).
QString folder();

// Copies the picture file at `imagePath` into `folder`, making the folder when it is
// missing, under the file's own name or, when that is taken, "Name 2.ext", "Name
// 3.ext" and so on. Returns the new file's path, or "" when the copy could not be
// made; a failed copy leaves nothing behind.
QString saveCopy(const QString &imagePath, const QString &folder);

} // namespace PictureLibrary
