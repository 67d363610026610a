#pragma once

#include "model/FSFile.h"
#include "model/FilesystemObject.h"
#include "model/Playlist.h"
#include "model/StorageLocation.h"

#include <QList>
#include <QMetaType>
#include <optional>

// A navigation destination: which screen, and what it shows.
class ViewPath
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(FSFile file READ file)
    Q_PROPERTY(bool hasStorageLocation READ hasStorageLocation)
    Q_PROPERTY(StorageLocationNS::StorageLocation storageLocation READ storageLocationOrLocal)

public:
    // The order is the case number used in hashing.
    enum class Kind { fileBrowser, imageViewer, textViewer, pdfViewer, tagEditorSingle, tagEditorMultiple, playlist, moreAttributions };
    Q_ENUM(Kind)

    ViewPath() = default; // moreAttributions

    static ViewPath fileBrowser(std::optional<FSDirectory> directory, std::optional<StorageLocation> storageLocation);
    static ViewPath imageViewer(const FSFile &file);
    static ViewPath textViewer(const FSFile &file);
    static ViewPath pdfViewer(const FSFile &file);
    static ViewPath tagEditorSingle(const FSFile &file);
    static ViewPath tagEditorMultiple(const QList<FSFile> &files);
    static ViewPath playlist(const Playlist &playlist);
    static ViewPath moreAttributions();

    Kind kind() const { return m_kind; }
    const std::optional<FSDirectory> &directory() const { return m_directory; }
    const std::optional<StorageLocation> &storageLocation() const { return m_storageLocation; }
    bool hasStorageLocation() const { return m_storageLocation.has_value(); }
    StorageLocation storageLocationOrLocal() const { return m_storageLocation.value_or(StorageLocation::local); }
    // The file of imageViewer, textViewer, pdfViewer and tagEditorSingle.
    FSFile file() const { return m_files.isEmpty() ? FSFile{} : m_files.first(); }
    // The files of tagEditorMultiple (and the one file of the single-file cases).
    const QList<FSFile> &files() const { return m_files; }
    const Playlist &playlistValue() const { return m_playlist; }

    bool operator==(const ViewPath &other) const;
    bool operator!=(const ViewPath &other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::moreAttributions;
    std::optional<FSDirectory> m_directory;
    std::optional<StorageLocation> m_storageLocation;
    QList<FSFile> m_files;
    Playlist m_playlist;
};
Q_DECLARE_METATYPE(ViewPath)

size_t qHash(const ViewPath &path, size_t seed = 0);
