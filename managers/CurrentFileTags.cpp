#include "managers/CurrentFileTags.h"

const TagFileReader::Result &CurrentFileTags::read(const QString &entryID, const QString &path)
{
    // QString compares code units: two paths that only look alike name two files.
    if (m_valid && m_entryID == entryID && m_path == path && TagFileReader::stamp(path) == m_result.stamp) {
        return m_result;
    }
    m_result = TagFileReader::read(path, false);
    // A failed read is never kept: it is tried again, and printed, at every call.
    m_valid = m_result.kind != TagFileReader::Result::Kind::failed;
    m_entryID = entryID;
    m_path = path;
    return m_result;
}
