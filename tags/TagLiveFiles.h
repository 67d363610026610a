#pragma once

#include <QByteArray>
#include <mutex>
#include <set>

// The files this process is writing or holds for a later step, by path: what a
// clean-up of files that killed saves left must not take, also while no descriptor
// holds their lock. Any thread.
class TagLiveFiles
{
public:
    void set(const QByteArray &path, bool live);
    bool contains(const QByteArray &path) const;

private:
    mutable std::mutex m_mutex;
    std::set<QByteArray> m_paths;
};
