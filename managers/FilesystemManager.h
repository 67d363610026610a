#pragma once

#include "model/FilesystemObject.h"
#include "model/StorageLocation.h"

#include <QObject>
#include <QString>
#include <optional>

// The program's single point of access to the file system.
class FilesystemManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(StorageLocationNS::StorageLocation storageLocation READ storageLocation WRITE setStorageLocation NOTIFY storageLocationChanged)

public:
    explicit FilesystemManager(QObject *parent = nullptr);

    // Root folder of the storage location being browsed.
    const std::optional<QString> &directory() const { return m_directory; }
    void setDirectory(const std::optional<QString> &directory) { m_directory = directory; }

    StorageLocation storageLocation() const { return m_storageLocation; }
    void setStorageLocation(StorageLocation location);

    const std::optional<QString> &documentsDirectoryURL() const { return m_documentsDirectoryURL; }
    const std::optional<QString> &cloudDocumentsDirectoryURL() const { return m_cloudDocumentsDirectoryURL; }
    const std::optional<QString> &externalDirectoryURL() const { return m_externalDirectoryURL; }

    // Writes the empty placeholder file into the documents folder and, under file
    // coordination, into the cloud Documents folder. Failures are ignored.
    void createPlaceholderFiles();

Q_SIGNALS:
    void storageLocationChanged();

private:
    std::optional<QString> m_directory;
    StorageLocation m_storageLocation = StorageLocation::local;
    std::optional<QString> m_documentsDirectoryURL;
    std::optional<QString> m_cloudDocumentsDirectoryURL;
    std::optional<QString> m_externalDirectoryURL;
};
