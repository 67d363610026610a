#pragma once

#include <QString>
#include <functional>

// File coordination: runs the accessor while holding an advisory lock (flock) of the
// file (a link is followed), or of its folder while there is no regular file there
// (nothing yet, or a FIFO, socket or device, which is never opened). Never waits
// on the file itself. Synchronous: returns when
// the accessor has run, or at once with an error when no lock could be taken (the
// accessor is then not run).
class FileCoordinator
{
public:
    using Accessor = std::function<void(const QString &path)>;

    // Returns an empty text on success, otherwise the error's description.
    static QString coordinateReading(const QString &path, const Accessor &accessor);
    static QString coordinateWriting(const QString &path, const Accessor &accessor);
};
