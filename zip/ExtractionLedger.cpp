#include "zip/ExtractionLedger.h"

#include <algorithm>

void ExtractionLedger::record(int folder, const QByteArray &name, bool isFolder)
{
    QMutexLocker lock(&m_mutex);
    m_items.push_back(Item{folder, name, isFolder});
}

void ExtractionLedger::forget(int folder, const QByteArray &name)
{
    QMutexLocker lock(&m_mutex);
    // Taken away just after it was made, so near the end.
    const auto it = std::find_if(m_items.rbegin(), m_items.rend(),
                                 [&](const Item &item) { return item.folder == folder && item.name == name; });
    if (it != m_items.rend())
        m_items.erase(std::next(it).base());
}

std::vector<ExtractionLedger::Item> ExtractionLedger::takeNewestFirst()
{
    QMutexLocker lock(&m_mutex);
    std::vector<Item> items = std::move(m_items);
    m_items.clear();
    std::reverse(items.begin(), items.end());
    return items;
}
