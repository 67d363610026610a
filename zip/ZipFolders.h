#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

class ExtractionLedger;
class ExtractionProgress;
struct ZipPlan;

namespace ZipNames {
// A name that stays in its folder. The plan never makes another; checking again
// costs nothing and keeps a mistake there from writing elsewhere.
bool isChild(const QByteArray &name);
// How many free names are tried before giving up (FileNames::alternate gives them).
constexpr int kMaxAlternates = 10000;
} // namespace ZipNames

// The folders of one extraction attempt below its destination, made from the plan
// and always reached without following a link.
class ZipFolders
{
public:
    // `destination` stays open (and owned by the caller) while this is used.
    ZipFolders(const ZipPlan &plan, int destination);

    // Open descriptors of the folders one thread works in. A folder is opened from
    // its nearest open ancestor, and the folders on the way stay open while there
    // are not too many, so a deep tree costs each folder about one open.
    class Cache
    {
    public:
        explicit Cache(const ZipFolders &folders) : m_folders(folders) {}
        ~Cache();
        Cache(const Cache &) = delete;
        Cache &operator=(const Cache &) = delete;
        // The folder's descriptor, kept by the cache: valid until the next call.
        // -1 with errno set when it cannot be opened.
        int open(int folder);

    private:
        static constexpr size_t kMaxOpen = 64;
        struct Slot {
            int folder = 0;
            int fd = -1;
            quint64 used = 0;
        };
        int keep(int folder, int fd);

        const ZipFolders &m_folders;
        std::vector<Slot> m_slots;
        QHash<int, size_t> m_slotOf; // folder -> index in m_slots
        quint64 m_clock = 0;
    };

    // Makes every folder of the plan, parents first. A folder already there under
    // the entry's name is merged into; a name held by anything else gets the next
    // free one ("Sub 2"). What is made goes into the ledger. False with *why set
    // (a cancel included).
    bool create(Cache &cache, ExtractionLedger &ledger, const ExtractionProgress &progress, QString *why);

    const QByteArray &diskName(int folder) const { return m_names[size_t(folder)]; }
    int parent(int folder) const;
    int destination() const { return m_destination; }

private:
    const ZipPlan &m_plan;
    int m_destination;
    std::vector<QByteArray> m_names; // chosen on-disk names, by plan folder
};
