#pragma once

// Installs the desktop's URL opener and clipboard (QDesktopServices, QClipboard)
// into the core. Main thread.
namespace QtDesktop {
void install();
}
