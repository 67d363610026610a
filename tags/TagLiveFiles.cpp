#include "tags/TagLiveFiles.h"

void TagLiveFiles::set(const QByteArray &path, bool live)
{
    const std::lock_guard lock(m_mutex);
    if (live)
        m_paths.insert(path);
    else
        m_paths.erase(path);
}

bool TagLiveFiles::contains(const QByteArray &path) const
{
    const std::lock_guard lock(m_mutex);
    return m_paths.count(path) != 0;
}
