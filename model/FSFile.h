#pragma once

#include "model/FileType.h"

#include <QMetaType>
#include <QString>

// One file of a listing or of the play queue.
struct FSFile
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString extension MEMBER extension)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(FileTypeNS::FileType type MEMBER type)
    Q_PROPERTY(QString playbackQueueID MEMBER playbackQueueID)
    Q_PROPERTY(QString containingFolderName READ containingFolderName)

public:
    QString name;            // without the extension
    QString extension;       // without the dot
    QString path;            // plain file-system path
    FileType type = FileType::notSet;
    QString playbackQueueID; // "" until the file is in the play queue

    // The display name of the folder holding the file (the application's display
    // name for the application's own documents folder).
    QString containingFolderName() const;

    // All five fields.
    bool operator==(const FSFile &other) const;
    bool operator!=(const FSFile &other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(FSFile)

// By path alone.
size_t qHash(const FSFile &file, size_t seed = 0);
