#include "managers/ViewPathFactory.h"

ViewPath ViewPathFactory::fileBrowserRoot(int storageLocation)
{
    if (storageLocation < 0)
        return ViewPath::fileBrowser(std::nullopt, std::nullopt);
    return ViewPath::fileBrowser(std::nullopt, StorageLocation(storageLocation));
}

ViewPath ViewPathFactory::fileBrowser(const QString &name, const QString &path)
{
    return ViewPath::fileBrowser(FSDirectory{name, path, {}}, std::nullopt);
}

ViewPath ViewPathFactory::tagEditorMultiple(const QVariantList &files)
{
    QList<FSFile> list;
    list.reserve(files.size());
    for (const QVariant &v : files)
        list.append(v.value<FSFile>());
    return ViewPath::tagEditorMultiple(list);
}

FSFile ViewPathFactory::file(const QString &name, const QString &extension, const QString &path, int type)
{
    return FSFile{name, extension, path, FileType(type), QString()};
}
