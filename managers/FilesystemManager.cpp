#include "managers/FilesystemManager.h"

#include "platform/AppInfo.h"
#include "platform/Bundle.h"
#include "platform/CloudContainer.h"
#include "platform/Console.h"
#include "platform/FileCoordinator.h"

#include <QFile>

FilesystemManager::FilesystemManager(QObject *parent)
    : QObject(parent)
{
    QString error;
    const auto documents = AppInfo::documentsDirectory(&error);
    if (!documents) {
        Console::printLine(error);
        return;
    }
    m_documentsDirectoryURL = *documents;
    m_cloudDocumentsDirectoryURL = CloudContainer::documentsPath();
    m_directory = m_documentsDirectoryURL;
}

void FilesystemManager::setStorageLocation(StorageLocation location)
{
    if (m_storageLocation == location)
        return;
    m_storageLocation = location;
    Q_EMIT storageLocationChanged();
}

namespace {
void writeEmptyFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
}
} // namespace

void FilesystemManager::createPlaceholderFiles()
{
    const QString name = Bundle::main().localizedString(QStringLiteral("Shared.DropFilesFileName"));
    if (m_documentsDirectoryURL)
        writeEmptyFile(*m_documentsDirectoryURL + QLatin1Char('/') + name);
    if (m_cloudDocumentsDirectoryURL) {
        const QString target = *m_cloudDocumentsDirectoryURL + QLatin1Char('/') + name;
        FileCoordinator::coordinateWriting(target, [](const QString &path) { writeEmptyFile(path); });
    }
}
