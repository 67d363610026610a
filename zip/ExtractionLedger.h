#pragma once

#include <QByteArray>
#include <QMutex>
#include <vector>

// What one extraction attempt created below its destination: folders, files and
// links, each by the plan folder that holds it and its on-disk name. An attempt that
// fails takes all of it away again, and nothing else: what was there before stays.
// Safe to record from the attempt's threads.
class ExtractionLedger
{
public:
    struct Item {
        int folder = 0; // the plan folder that holds the item
        QByteArray name;
        bool isFolder = false;
    };

    void record(int folder, const QByteArray &name, bool isFolder = false);
    // An item taken away again.
    void forget(int folder, const QByteArray &name);
    // Everything recorded, newest first (what a folder holds comes before the
    // folder); the ledger is empty afterwards.
    std::vector<Item> takeNewestFirst();

private:
    QMutex m_mutex;
    std::vector<Item> m_items;
};
