#include "model/FilesystemObject.h"

#include <QHash>

// Exactly, as the file system compares names.
bool FSDirectory::operator==(const FSDirectory &other) const
{
    return path == other.path;
}

size_t qHash(const FSDirectory &directory, size_t seed)
{
    return qHash(directory.path, seed);
}

QString FilesystemObject::name() const
{
    return isFile() ? file().name : directory().name;
}

QString FilesystemObject::path() const
{
    return isFile() ? file().path : directory().path;
}

void FilesystemObject::setName(const QString &name)
{
    if (isFile())
        file().name = name;
    else
        directory().name = name;
}

void FilesystemObject::setPath(const QString &path)
{
    if (isFile())
        file().path = path;
    else
        directory().path = path;
}

size_t qHash(const FilesystemObject &object, size_t seed)
{
    return object.isFile() ? qHash(object.file(), seed) : qHash(object.directory(), seed);
}
