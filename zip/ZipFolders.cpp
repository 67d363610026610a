#include "zip/ZipFolders.h"

#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "zip/ExtractionLedger.h"
#include "zip/ExtractionProgress.h"
#include "zip/ZipPlan.h"
#include "zip/ZipSource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipNames {

bool isChild(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

} // namespace ZipNames

ZipFolders::ZipFolders(const ZipPlan &plan, int destination)
    : m_plan(plan)
    , m_destination(destination)
    , m_names(plan.folders.size())
{
}

int ZipFolders::parent(int folder) const
{
    return m_plan.folders[size_t(folder)].parent;
}

bool ZipFolders::create(Cache &cache, ExtractionLedger &ledger, const ExtractionProgress &progress, QString *why)
{
    const auto failed = [&](int error, int folder) {
        *why = PosixFiles::describeBriefly(error, PosixFiles::Action::create, m_plan.folderPath(folder));
        return false;
    };
    for (size_t i = 1; i < m_plan.folders.size(); ++i) {
        if (progress.isCancelled()) {
            *why = ZipErrors::cancelled();
            return false;
        }
        const ZipPlan::Folder &folder = m_plan.folders[i];
        if (!ZipNames::isChild(folder.name))
            return failed(EINVAL, int(i));
        const int parentFd = cache.open(folder.parent);
        if (parentFd < 0)
            return failed(errno, folder.parent);
        for (int n = 1; m_names[i].isEmpty(); ++n) {
            const QByteArray candidate = n == 1 ? folder.name : FileNames::alternate(folder.name, n);
            if (mkdirat(parentFd, candidate.constData(), 0777) == 0) {
                m_names[i] = candidate;
                ledger.record(folder.parent, candidate, true);
                break;
            }
            const int err = errno;
            struct stat st;
            // Only a folder of the entry's own name is merged into: one that merely
            // has a free-looking name ("Sub 2") belongs to someone else.
            if (err == EEXIST && n == 1 && fstatat(parentFd, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(st.st_mode)) {
                m_names[i] = candidate;
            } else if (err != EEXIST || n >= ZipNames::kMaxAlternates) {
                return failed(err, int(i));
            }
        }
    }
    return true;
}

ZipFolders::Cache::~Cache()
{
    for (const Slot &slot : m_slots)
        ::close(slot.fd);
}

int ZipFolders::Cache::open(int folder)
{
    if (folder == 0)
        return m_folders.destination();
    if (const auto it = m_slotOf.constFind(folder); it != m_slotOf.cend()) {
        Slot &slot = m_slots[*it];
        slot.used = ++m_clock;
        return slot.fd;
    }
    // Up to the nearest folder that is open, then down again one folder at a time,
    // never following a link.
    std::vector<int> down;
    int base = folder;
    while (base != 0 && !m_slotOf.contains(base)) {
        down.push_back(base);
        base = m_folders.parent(base);
    }
    int fd = open(base);
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        const int next = openat(fd, m_folders.diskName(*it).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return -1;
        fd = keep(*it, next);
    }
    return fd;
}

int ZipFolders::Cache::keep(int folder, int fd)
{
    size_t index = m_slots.size();
    if (index < kMaxOpen) {
        m_slots.push_back(Slot{});
    } else {
        // The least recently used goes; never the one just used to get here.
        index = 0;
        for (size_t i = 1; i < m_slots.size(); ++i)
            if (m_slots[i].used < m_slots[index].used)
                index = i;
        ::close(m_slots[index].fd);
        m_slotOf.remove(m_slots[index].folder);
    }
    m_slots[index] = Slot{folder, fd, ++m_clock};
    m_slotOf.insert(folder, index);
    return fd;
}
