#pragma once

#include "tags/TagFileReader.h"

#include <QString>

// The tag of the entry being played, read through the tag editor's reader. The
// title, artist and album lines ask for it together whenever a view redraws: the
// first asks the reader, the others get the same read as long as the entry and the
// file are the same (a saved edit replaces the file, so it is read again). Interface
// thread only.
class CurrentFileTags
{
public:
    // The tag of the file at `path` for the queue entry `entryID`, without pictures.
    const TagFileReader::Result &read(const QString &entryID, const QString &path);

private:
    QString m_entryID;
    QString m_path;
    bool m_valid = false;
    TagFileReader::Result m_result;
};
