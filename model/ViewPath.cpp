#include "model/ViewPath.h"

#include <QHash>


ViewPath ViewPath::fileBrowser(std::optional<FSDirectory> directory, std::optional<StorageLocation> storageLocation)
{
    ViewPath v;
    v.m_kind = Kind::fileBrowser;
    v.m_directory = std::move(directory);
    v.m_storageLocation = storageLocation;
    return v;
}

ViewPath ViewPath::imageViewer(const FSFile &file)
{
    ViewPath v;
    v.m_kind = Kind::imageViewer;
    v.m_files = {file};
    return v;
}

ViewPath ViewPath::textViewer(const FSFile &file)
{
    ViewPath v = imageViewer(file);
    v.m_kind = Kind::textViewer;
    return v;
}

ViewPath ViewPath::pdfViewer(const FSFile &file)
{
    ViewPath v = imageViewer(file);
    v.m_kind = Kind::pdfViewer;
    return v;
}

ViewPath ViewPath::tagEditorSingle(const FSFile &file)
{
    ViewPath v = imageViewer(file);
    v.m_kind = Kind::tagEditorSingle;
    return v;
}

ViewPath ViewPath::tagEditorMultiple(const QList<FSFile> &files)
{
    ViewPath v;
    v.m_kind = Kind::tagEditorMultiple;
    v.m_files = files;
    return v;
}

ViewPath ViewPath::playlist(const Playlist &playlist)
{
    ViewPath v;
    v.m_kind = Kind::playlist;
    v.m_playlist = playlist;
    return v;
}

ViewPath ViewPath::moreAttributions()
{
    return ViewPath();
}

bool ViewPath::operator==(const ViewPath &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::fileBrowser:
        return m_directory == other.m_directory && m_storageLocation == other.m_storageLocation;
    case Kind::imageViewer:
    case Kind::textViewer:
    case Kind::pdfViewer:
    case Kind::tagEditorSingle:
    case Kind::tagEditorMultiple:
        return m_files == other.m_files;
    case Kind::playlist:
        return m_playlist == other.m_playlist;
    case Kind::moreAttributions:
        return true;
    }
    return false;
}

size_t qHash(const ViewPath &path, size_t seed)
{
    QtPrivate::QHashCombine combine;
    size_t h = combine(seed, int(path.kind()));
    switch (path.kind()) {
    case ViewPath::Kind::fileBrowser:
        h = combine(h, path.directory().has_value());
        if (path.directory())
            h = combine(h, qHash(*path.directory()));
        h = combine(h, path.storageLocation().has_value());
        if (path.storageLocation())
            h = combine(h, int(*path.storageLocation()));
        break;
    case ViewPath::Kind::imageViewer:
    case ViewPath::Kind::textViewer:
    case ViewPath::Kind::pdfViewer:
    case ViewPath::Kind::tagEditorSingle:
        h = combine(h, qHash(path.file()));
        break;
    case ViewPath::Kind::tagEditorMultiple:
        h = combine(h, path.files().size());
        for (const FSFile &f : path.files())
            h = combine(h, qHash(f));
        break;
    case ViewPath::Kind::playlist:
        h = combine(h, qHash(path.playlistValue()));
        break;
    case ViewPath::Kind::moreAttributions:
        break;
    }
    return h;
}
