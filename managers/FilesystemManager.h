#pragma once

#include "model/FilesystemObject.h"
#include "model/StorageLocation.h"
#include "platform/TextEncoding.h"
#include "zip/ExtractionProgress.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ExtractionWorkers;
class ListingWorkers;
class ZipExtraction;

// The program's single point of access to the file system. Every operation runs on
// the main thread and prints its failures; only extraction, big listings and the
// removal of big trees work off it.
class FilesystemManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(StorageLocationNS::StorageLocation storageLocation READ storageLocation WRITE setStorageLocation NOTIFY storageLocationChanged)
    Q_PROPERTY(ExtractionProgress *extractionProgress READ extractionProgress NOTIFY extractionProgressChanged)

public:
    explicit FilesystemManager(QObject *parent = nullptr);
    // Cancels running extractions and waits for their workers.
    ~FilesystemManager() override;

    // Root folder of the storage location being browsed.
    const std::optional<QString> &directory() const { return m_directory; }
    void setDirectory(const std::optional<QString> &directory) { m_directory = directory; }

    StorageLocation storageLocation() const { return m_storageLocation; }
    void setStorageLocation(StorageLocation location);

    const std::optional<QString> &documentsDirectoryURL() const { return m_documentsDirectoryURL; }
    const std::optional<QString> &cloudDocumentsDirectoryURL() const { return m_cloudDocumentsDirectoryURL; }
    const std::optional<QString> &externalDirectoryURL() const { return m_externalDirectoryURL; }

    // The listing of `folder` (plain path), or of directory() without one: folders
    // first, then files grouped by kind, each level sorted by name. Symbolic links
    // are never followed: a link to a folder is not a folder.
    Listing files(const std::optional<QString> &folder = std::nullopt);

    // files() for a screen that must not wait for a big tree. A tree of at most
    // listedAtOnce() entries is listed at once and returned. A bigger one is listed
    // on a thread of its own and none is returned; onListed then runs on the main
    // thread with the listing, while `context` exists and unless *cancel (set here to
    // what stops it; null when nothing runs on) has been called. The lines are printed as files() prints them, once.
    //
    // With Recent::show, a big tree listed on such a thread in the last minutes comes
    // back at once as it was then (the very listing, shared, never copied), and is
    // listed again on a thread all the same: onListed brings what it holds now. Writes
    // through this manager forget them, and so does the end of every extraction attempt.
    enum class Recent { ignore, show };
    SharedListing listFiles(const std::optional<QString> &folder, QObject *context,
                            std::function<void(SharedListing)> onListed, std::function<void()> *cancel,
                            Recent recent = Recent::ignore);
    // A few thousand entries list well within a frame.
    static constexpr qsizetype kListedAtOnce = 4000;
    qsizetype listedAtOnce() const { return m_listedAtOnce; }
    void setListedAtOnce(qsizetype entries) { m_listedAtOnce = entries; }
    // How many such listings are kept, for how long, and how many entries their trees
    // may hold between them, every level counted (a bigger tree is not kept; the oldest
    // go first to make room).
    static constexpr int kRecentListings = 4;
    static constexpr qint64 kRecentForMs = 5 * 60 * 1000;
    static constexpr qsizetype kRecentEntries = 50000;
    void setRecentForMs(qint64 ms) { m_recentForMs = ms; }
    void setRecentEntries(qsizetype entries) { m_recentEntries = entries; }
    // For tests: runs on the listing's thread after each folder's entries are read.
    void setListingGate(std::function<void(const QString &folder)> gate) { m_listingGate = std::move(gate); }

    // The file an iCloud placeholder (".Name.ext.icloud") stands for; any other
    // path comes back unchanged.
    static QString resolvedPlaceholderURL(const QString &path);
    // The kind of a file by its extension; none for kinds the program does not show.
    static std::optional<FileType> fileType(const QString &path);

    // The write side. Failures are printed; nothing is replaced or followed. Each
    // returns the description it printed after its prefix, "" when it succeeded.
    Q_INVOKABLE QString renameFile(const FSFile &file, const QString &newName);
    Q_INVOKABLE QString renameDirectory(const QString &path, const QString &newName);
    QString deleteItem(const FilesystemObject &item);
    // deleteItem() for a screen that must not wait for a big tree. An item of at most
    // removedAtOnce() entries, everything in it counted, is removed before this returns;
    // a bigger one on the program's work threads. The failure line is printed as
    // deleteItem() prints it, and then onDeleted runs on the main thread with the
    // description, while `context` exists. Until then isDeleting() holds for the
    // folder of the item, the item and everything in it; deletionsChanged() comes as a
    // delete off the main thread starts and as it ends, just before its onDeleted.
    // At exit the work threads finish the removal before the program ends.
    void deleteItem(const FilesystemObject &item, QObject *context, std::function<void(const QString &)> onDeleted);
    bool isDeleting(const QString &folder) const;
    // A few dozen removals stay well within a frame, also on a slow disk.
    static constexpr qsizetype kRemovedAtOnce = 64;
    qsizetype removedAtOnce() const { return m_removedAtOnce; }
    void setRemovedAtOnce(qsizetype entries) { m_removedAtOnce = entries; }
    // For tests: runs on the work thread, with the item's path, before it is removed.
    void setRemovalGate(std::function<void(const QString &path)> gate) { m_removalGate = std::move(gate); }
    Q_INVOKABLE void createDirectory(const QString &path);

    // Writes the empty placeholder file into the documents folder and, under file
    // coordination, into the cloud Documents folder. Failures are ignored.
    void createPlaceholderFiles();

    // Extracts the archive into a folder beside it named after it, off the main
    // thread. A Shift JIS attempt that fails is followed by one attempt with UTF-8.
    // A failed attempt takes away what it wrote (never what the folder held
    // before); a cancelled one keeps the files it completed.
    //
    // The callbacks run on the main thread, for `context` (the caller): while it
    // exists, onProgressChange comes each time the completed fraction of
    // extractionProgress() changes, then exactly one of onError (the description)
    // and onCompletion, or neither when the extraction is cancelled through
    // extractionProgress() ("ZIP extraction cancelled!" is printed). Once the
    // context is destroyed nothing more reaches it, and the extraction still runs
    // to its end: its files are written, a cancel still stops it. A null context
    // hears nothing.
    //
    // The returned function cancels this extraction alone (extractionProgress() is
    // the latest attempt of any); it does nothing once the extraction has ended.
    std::function<void()> extractZIP(const FSFile &file, TextEncoding encoding, QObject *context,
                    std::function<void()> onProgressChange, std::function<void(const QString &)> onError,
                    std::function<void()> onCompletion);

    // The latest extraction attempt's progress; kept after the extraction ends.
    ExtractionProgress *extractionProgress() const { return m_extractionProgress.get(); }

Q_SIGNALS:
    void storageLocationChanged();
    void extractionProgressChanged();
    void deletionsChanged();

private:
    friend class ZipExtraction;
    void publishExtractionProgress(std::shared_ptr<ExtractionProgress> progress);
    // Removes the item and prints the failure line; its description, "" when it went.
    // Any thread.
    static QString removeAndReport(const QString &path);
    ExtractionWorkers &extractionWorkers() { return *m_extractionWorkers; }

    std::optional<QString> m_directory;
    StorageLocation m_storageLocation = StorageLocation::local;
    std::optional<QString> m_documentsDirectoryURL;
    std::optional<QString> m_cloudDocumentsDirectoryURL;
    std::optional<QString> m_externalDirectoryURL;
    std::shared_ptr<ExtractionProgress> m_extractionProgress;
    std::unique_ptr<ExtractionWorkers> m_extractionWorkers;
    qsizetype m_listedAtOnce = kListedAtOnce;
    std::function<void(const QString &)> m_listingGate;
    qsizetype m_removedAtOnce = kRemovedAtOnce;
    std::function<void(const QString &)> m_removalGate;
    QStringList m_deletions; // the items being removed off the main thread
    struct RecentListing {
        QString path;
        SharedListing listing;
        qsizetype entries; // in the whole tree
        qint64 madeAtMs;
    };
    std::vector<RecentListing> m_recentListings; // the newest last
    qint64 m_recentForMs = kRecentForMs;
    qsizetype m_recentEntries = kRecentEntries;
    // Takes the place of what was kept for `path`; kept itself only within the bound.
    void keepRecent(const QString &path, SharedListing listing, qsizetype entries);
    void forgetRecent()
    {
        m_recentListings.clear();
        ++m_recentGeneration;
    }
    quint64 m_recentGeneration = 0;
    // Last: its threads are cancelled and joined first when the manager goes.
    std::unique_ptr<ListingWorkers> m_listingWorkers;
};
