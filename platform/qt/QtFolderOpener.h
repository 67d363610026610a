#pragma once

// Installs the folder opener of the core on the desktop's URL handling (the file
// manager opens a file URL of a folder).
namespace QtFolderOpener {
void install();
}
