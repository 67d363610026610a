#include "managers/FilesystemManager.h"

#include "managers/FolderListing.h"
#include "managers/ListingWorkers.h"
#include "managers/ZipExtraction.h"
#include "platform/AppInfo.h"
#include "platform/Bundle.h"
#include "platform/CloudContainer.h"
#include "platform/Console.h"
#include "platform/FileCoordinator.h"
#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"

#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces a regular file, or makes one; anything else of that name (a FIFO, whose
// open would wait for a reader, a device) is left alone.
void writeEmptyFile(const QString &path)
{
    const QByteArray native = PosixFiles::nativePath(path);
    struct stat st;
    if (native.isEmpty() || (stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)))
        return;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        (void)ftruncate(fd, 0);
    ::close(fd);
}

// The parent folder of a path, ending in "/" ("" for a bare name).
QString parentFolderPath(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.left(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// A new name that would not name a sibling: one holding "/" or NUL moves the item
// elsewhere or cannot be passed on, and "." and ".." name existing folders.
bool isUsableName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

QString refusedNameDescription(const QString &item, const QString &newName)
{
    return QStringLiteral("“%1” couldn’t be renamed because “%2” isn’t a valid name.").arg(item, newName);
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The entries of a listing and of every folder below it, counted up to one past
// `most`: what keeping it holds in memory.
qsizetype entriesIn(const Listing &listing, qsizetype most)
{
    qsizetype count = 0;
    std::vector<const Listing *> pending{&listing};
    while (!pending.empty() && count <= most) {
        const Listing *level = pending.back();
        pending.pop_back();
        count += qsizetype(level->size());
        for (const FilesystemObject &item : *level)
            if (const FSDirectory *folder = item.asDirectory(); folder && !folder->files.empty())
                pending.push_back(&folder->files);
    }
    return std::min(count, most + 1);
}

SharedListing shared(Listing listing)
{
    return std::make_shared<const Listing>(std::move(listing));
}

// Prints the failure line and gives its description back; "" stays "".
QString reportFailure(const QString &prefix, const QString &description)
{
    if (!description.isEmpty())
        Console::printLine(prefix + description);
    return description;
}

} // namespace

FilesystemManager::FilesystemManager(QObject *parent)
    : QObject(parent)
    , m_extractionWorkers(std::make_unique<ExtractionWorkers>())
    , m_listingWorkers(std::make_unique<ListingWorkers>())
{
    QString error;
    const auto documents = AppInfo::documentsDirectory(&error);
    if (!documents) {
        Console::printLine(error);
        return;
    }
    m_documentsDirectoryURL = *documents;
    m_cloudDocumentsDirectoryURL = CloudContainer::documentsPath();
    m_directory = m_documentsDirectoryURL;
}

FilesystemManager::~FilesystemManager() = default;

void FilesystemManager::setStorageLocation(StorageLocation location)
{
    if (m_storageLocation == location)
        return;
    m_storageLocation = location;
    Q_EMIT storageLocationChanged();
}

Listing FilesystemManager::files(const std::optional<QString> &folder)
{
    const std::optional<QString> &target = folder ? folder : m_directory;
    if (!target) {
        Console::printLine(QStringLiteral("Enumerating files in ''."));
        return {};
    }
    return FolderListing::list(*target);
}

SharedListing FilesystemManager::listFiles(const std::optional<QString> &folder, QObject *context,
                                         std::function<void(SharedListing)> onListed, std::function<void()> *cancel,
                                         Recent recent)
{
    if (cancel)
        *cancel = nullptr;
    const std::optional<QString> &target = folder ? folder : m_directory;
    if (!target)
        return shared(files(folder));

    const qint64 now = steadyMs();
    std::erase_if(m_recentListings, [&](const RecentListing &kept) { return now - kept.madeAtMs >= m_recentForMs; });
    const auto kept = std::find_if(m_recentListings.begin(), m_recentListings.end(),
                                   [&](const RecentListing &r) { return r.path == *target; });
    SharedListing shown;
    FolderListing::Control control;
    if (recent == Recent::show && kept != m_recentListings.end()) {
        // Known to be big: no bounded attempt, and its line is the thread's to print.
        shown = kept->listing;
    } else {
        FolderListing::Control bounded;
        bounded.mostEntries = m_listedAtOnce;
        if (std::optional<Listing> listing = FolderListing::list(*target, bounded))
            return shared(std::move(*listing));
        control.announced = true;
    }

    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    control.afterReading = m_listingGate;
    auto work = [path = *target, control, cancelled, guard = MainThread::Guard(context),
                 keeper = MainThread::Guard(this), manager = this, generation = m_recentGeneration,
                 mostEntries = m_recentEntries, onListed = std::move(onListed)]() mutable {
        control.cancelled = cancelled.get();
        std::optional<Listing> listing = FolderListing::list(path, control);
        SharedListing made = listing ? shared(std::move(*listing)) : nullptr;
        if (made) {
            // Counted here, off the main thread. Not kept when the manager wrote
            // something since it began.
            keeper.post([manager, path, generation, made, entries = entriesIn(*made, mostEntries)] {
                if (generation == manager->m_recentGeneration)
                    manager->keepRecent(path, made, entries);
            });
        }
        // The callback goes with the result, so that it is destroyed on the main thread.
        guard.post([cancelled, made = std::move(made), onListed = std::move(onListed)]() mutable {
            if (made && !cancelled->load(std::memory_order_relaxed))
                onListed(std::move(made));
        });
    };
    if (!m_listingWorkers->start(cancelled, std::move(work))) {
        // No thread to be had: the listing is made here after all.
        control.afterReading = nullptr;
        return shared(*FolderListing::list(*target, control));
    }
    if (cancel)
        *cancel = [cancelled] { cancelled->store(true, std::memory_order_relaxed); };
    return shown;
}

void FilesystemManager::keepRecent(const QString &path, SharedListing listing, qsizetype entries)
{
    // What was kept for the folder is older than this, kept or not.
    std::erase_if(m_recentListings, [&](const RecentListing &kept) { return kept.path == path; });
    if (entries > m_recentEntries)
        return;
    m_recentListings.push_back({path, std::move(listing), entries, steadyMs()});
    // The oldest go first, until the count and the entries are within bounds.
    qsizetype held = 0;
    for (const RecentListing &kept : m_recentListings)
        held += kept.entries;
    while (m_recentListings.size() > size_t(kRecentListings) || held > m_recentEntries) {
        held -= m_recentListings.front().entries;
        m_recentListings.erase(m_recentListings.begin());
    }
}

QString FilesystemManager::resolvedPlaceholderURL(const QString &path)
{
    const QString name = PosixFiles::displayName(path);
    const QString resolved = FolderListing::resolvedPlaceholderName(name);
    if (resolved == name)
        return path;
    return parentFolderPath(path) + resolved;
}

std::optional<FileType> FilesystemManager::fileType(const QString &path)
{
    return FolderListing::fileTypeForName(PosixFiles::displayName(path));
}

QString FilesystemManager::renameFile(const FSFile &file, const QString &newName)
{
    forgetRecent();
    static const QString prefix = QStringLiteral("Error occurred while renaming file: ");
    const QString itemName = PosixFiles::displayName(file.path);
    if (!isUsableName(newName))
        return reportFailure(prefix, refusedNameDescription(itemName, newName));
    const QString target = parentFolderPath(file.path) + newName + QLatin1Char('.') + file.extension;
    if (const int err = PosixFiles::moveWithoutReplacing(file.path, target))
        return reportFailure(prefix, PosixFiles::describe(err, PosixFiles::Action::move, itemName));
    return {};
}

QString FilesystemManager::renameDirectory(const QString &path, const QString &newName)
{
    forgetRecent();
    static const QString prefix = QStringLiteral("Error occurred while renaming directory: ");
    const QString itemName = PosixFiles::displayName(path);
    // An empty name would make the new path the parent folder itself.
    if (!isUsableName(newName) || newName.isEmpty())
        return reportFailure(prefix, refusedNameDescription(itemName, newName));
    const QString target = parentFolderPath(path) + newName;
    if (const int err = PosixFiles::moveWithoutReplacing(path, target))
        return reportFailure(prefix, PosixFiles::describe(err, PosixFiles::Action::move, itemName));
    return {};
}

QString FilesystemManager::deleteItem(const FilesystemObject &item)
{
    forgetRecent();
    return removeAndReport(item.path());
}

void FilesystemManager::deleteItem(const FilesystemObject &item, QObject *context,
                                   std::function<void(const QString &)> onDeleted)
{
    const QString path = item.path();
    if (PosixFiles::holdsAtMost(path, m_removedAtOnce)) {
        const QString failure = deleteItem(item);
        onDeleted(failure);
        return;
    }
    forgetRecent();
    m_deletions.append(path);
    Q_EMIT deletionsChanged();
    WorkThreads::pool()->start([path, gate = m_removalGate, keeper = MainThread::Guard(this), manager = this,
                                guard = MainThread::Guard(context), onDeleted = std::move(onDeleted)]() mutable {
        if (gate)
            gate(path);
        // Printed here: the line is not lost when the program ends meanwhile.
        const QString failure = removeAndReport(path);
        // The callback goes with the result, so that it is destroyed on the main thread.
        keeper.post([manager, path, failure, guard = std::move(guard), onDeleted = std::move(onDeleted)] {
            // Listings made while the tree went are not kept.
            manager->forgetRecent();
            manager->m_deletions.removeOne(path);
            Q_EMIT manager->deletionsChanged();
            if (guard.isAlive())
                onDeleted(failure);
        });
    });
}

bool FilesystemManager::isDeleting(const QString &folder) const
{
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return std::any_of(m_deletions.cbegin(), m_deletions.cend(), [&](const QString &item) {
        QString parent = parentFolderPath(item);
        if (parent.size() > 1)
            parent.chop(1);
        return parent == f || item == f || f.startsWith(item + QLatin1Char('/'));
    });
}

QString FilesystemManager::removeAndReport(const QString &path)
{
    QString failed;
    const int err = PosixFiles::removeItem(path, &failed);
    if (!err)
        return {};
    const QString name = PosixFiles::displayName(path);
    // A folder removed in part: the line names what inside it stopped the removal.
    const QString inside = failed.startsWith(path + QLatin1Char('/')) ? failed.mid(path.size() + 1) : QString();
    return reportFailure(QStringLiteral("Error occurred while deleting file: "),
                         inside.isEmpty() ? PosixFiles::describe(err, PosixFiles::Action::remove, name)
                                          : PosixFiles::describeInside(err, PosixFiles::Action::remove, name, inside));
}

void FilesystemManager::createDirectory(const QString &path)
{
    forgetRecent();
    if (path.isEmpty() || PosixFiles::itemExists(path))
        return;
    if (const int err = PosixFiles::makePath(path))
        Console::printLine(QStringLiteral("Error occurred while creating directory: ")
                           + PosixFiles::describe(err, PosixFiles::Action::create, PosixFiles::displayName(path)));
}

void FilesystemManager::createPlaceholderFiles()
{
    forgetRecent();
    const QString name = Bundle::main().localizedString(QStringLiteral("Shared.DropFilesFileName"));
    if (m_documentsDirectoryURL)
        writeEmptyFile(*m_documentsDirectoryURL + QLatin1Char('/') + name);
    if (m_cloudDocumentsDirectoryURL) {
        const QString target = *m_cloudDocumentsDirectoryURL + QLatin1Char('/') + name;
        FileCoordinator::coordinateWriting(target, [](const QString &path) { writeEmptyFile(path); });
    }
}

std::function<void()> FilesystemManager::extractZIP(const FSFile &file, TextEncoding encoding, QObject *context,
                                                    std::function<void()> onProgressChange,
                                                    std::function<void(const QString &)> onError,
                                                    std::function<void()> onCompletion)
{
    forgetRecent();
    return ZipExtraction::start(this, file.path, encoding, context,
                         {std::move(onProgressChange), std::move(onError), std::move(onCompletion)});
}

void FilesystemManager::publishExtractionProgress(std::shared_ptr<ExtractionProgress> progress)
{
    m_extractionProgress = std::move(progress);
    Q_EMIT extractionProgressChanged();
}
