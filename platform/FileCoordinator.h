#pragma once

#include <QString>
#include <functional>

// File coordination: runs the accessor while holding an advisory lock (flock) of the
// file, or of its folder while the file does not exist yet. Synchronous: returns when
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
