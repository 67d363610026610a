#include "zip/ZipArchive.h"

#include "platform/DedicatedThreads.h"
#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "zip/ExtractionLedger.h"
#include "zip/ExtractionProgress.h"
#include "zip/ZipFolders.h"
#include "zip/ZipPlan.h"
#include "zip/ZipSource.h"

#include <QMutex>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipArchive {

namespace {

// The most a worker writes at once.
constexpr qint64 kChunk = 1 << 20;

QString writeFailure(int error, const QString &name)
{
    return PosixFiles::describeBriefly(error, PosixFiles::Action::write, name);
}

// Shared by the threads of one attempt.
struct Run {
    Run(const ZipPlan &p, ZipFolders &f, std::shared_ptr<ZipArchiveFile> a, ExtractionProgress &pr)
        : plan(p), folders(f), archive(std::move(a)), progress(pr)
    {
    }
    const ZipPlan &plan;
    ZipFolders &folders;
    std::shared_ptr<ZipArchiveFile> archive;
    ExtractionProgress &progress;
    ExtractionLedger ledger;

    // A worker reports what it has done once it has written `entryStep` files or
    // `byteStep` bytes since its last report, whichever comes first.
    qint64 entryStep = 1;
    qint64 byteStep = kChunk;
    std::vector<size_t> order; // files, largest first, so the cores finish together
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    QMutex mutex;
    QString error;

    // Helpers open the archive one at a time: libzip converts every entry's date
    // under the C library's time-zone lock, so helpers opening together queue on it
    // entry by entry and none is ready much sooner. A helper that is still waiting
    // or opening once every file is taken gives up, so the end never waits for it.
    std::mutex openMutex;
    std::condition_variable openTurn;
    bool opening = false;  // a helper is opening
    bool finished = false; // the calling thread has run out of work

    bool nothingLeft() const { return next.load(std::memory_order_relaxed) >= order.size() || stopped(); }

    void fail(const QString &why)
    {
        QMutexLocker lock(&mutex);
        if (error.isEmpty())
            error = why;
        failed.store(true, std::memory_order_relaxed);
    }
    bool stopped() const { return failed.load(std::memory_order_relaxed) || progress.isCancelled(); }
};

// What one worker has done and not reported yet.
struct Pending {
    qint64 units = 0; // progress units: bytes, plus one for each finished file
    qint64 bytes = 0;
    qint64 files = 0;
};

void report(Run &run, Pending &pending)
{
    run.progress.advance(pending.units);
    pending = {};
}

struct Created {
    int fd = -1;
    int error = 0;
    QByteArray name;
};

// A new file for the entry. The archive names every item once, so a name that is
// taken belongs to what was in the folder before: it is left alone and the next
// free name used.
Created createFile(Run &run, int dirfd, const ZipPlan::Item &item)
{
    Created c;
    if (!ZipNames::isChild(item.name)) {
        c.error = EINVAL;
        return c;
    }
    for (int n = 1; n <= ZipNames::kMaxAlternates; ++n) {
        c.name = n == 1 ? item.name : FileNames::alternate(item.name, n);
        c.fd = openat(dirfd, c.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (c.fd >= 0) {
            run.ledger.record(item.folder, c.name);
            return c;
        }
        if (errno != EEXIST) {
            c.error = errno;
            return c;
        }
    }
    c.error = EEXIST;
    return c;
}

// False when the worker is to stop (a failure, already recorded, or a cancel).
bool extractFile(Run &run, zip_t *zip, const ZipPlan::Item &item, ZipFolders::Cache &folders, char *buffer,
                 Pending &pending)
{
    const char *raw = zip_get_name(zip, item.index, ZIP_FL_ENC_RAW);
    if (!raw || item.rawName != raw) {
        run.fail(QStringLiteral("the archive changed while it was being extracted"));
        return false;
    }
    const int dirfd = folders.open(item.folder);
    if (dirfd < 0) {
        run.fail(writeFailure(errno, item.shownName));
        return false;
    }
    zip_file_t *file = zip_fopen_index(zip, item.index, 0);
    if (!file) {
        run.fail(ZipErrors::entryDamaged(item.shownName, zip_get_error(zip)));
        return false;
    }
    Created out = createFile(run, dirfd, item);
    if (out.fd < 0) {
        zip_fclose(file);
        run.fail(writeFailure(out.error, item.shownName));
        return false;
    }

    QString why;
    bool complete = false;
    qint64 written = 0;
    // Whole pieces are written (libzip hands the data out in smaller ones), each
    // ending where the worker's next report is due.
    qint64 filled = 0;
    while (!run.stopped()) {
        const qint64 piece = std::clamp(run.byteStep - pending.bytes, qint64(1), std::min(kChunk, run.byteStep));
        const zip_int64_t n = zip_fread(file, buffer + filled, zip_uint64_t(piece - filled));
        if (n < 0) {
            why = ZipErrors::entryDamaged(item.shownName, zip_file_get_error(file));
            break;
        }
        written += n;
        filled += n;
        if (written > item.size) {
            why = QStringLiteral("the entry “%1” is damaged (it holds more data than it declares)").arg(item.shownName);
            break;
        }
        if (filled < piece && n > 0)
            continue;
        if (const int e = FileIo::writeAll(out.fd, buffer, filled)) {
            why = writeFailure(e, item.shownName);
            break;
        }
        pending.units += filled;
        pending.bytes += filled;
        filled = 0;
        if (n == 0) {
            complete = true;
            break;
        }
        if (pending.bytes >= run.byteStep)
            report(run, pending);
    }
    const int closeError = zip_fclose(file);
    if (complete && closeError != 0) {
        zip_error_t error;
        zip_error_init_with_code(&error, closeError);
        why = ZipErrors::entryDamaged(item.shownName, &error);
        zip_error_fini(&error);
    } else if (complete && written != item.size) {
        why = QStringLiteral("the entry “%1” is damaged (it holds less data than it declares)").arg(item.shownName);
    }
    if (::close(out.fd) != 0 && why.isEmpty() && complete)
        why = writeFailure(errno, item.shownName);

    if (!complete || !why.isEmpty()) {
        // A half-written file is no entry: take it away again.
        unlinkat(dirfd, out.name.constData(), 0);
        run.ledger.forget(item.folder, out.name);
        if (!why.isEmpty())
            run.fail(why);
        return false;
    }
    ++pending.units;
    if (++pending.files >= run.entryStep || pending.bytes >= run.byteStep)
        report(run, pending);
    return true;
}

// One thread's share of the files. The calling thread brings the archive handle
// and folder cache it already has; a helper makes its own.
void work(Run &run, ZipSource *source, ZipFolders::Cache *folders)
{
    std::unique_ptr<ZipSource> ownSource;
    if (!source) {
        {
            std::unique_lock<std::mutex> lock(run.openMutex);
            run.openTurn.wait(lock, [&run] { return !run.opening || run.finished; });
            if (run.finished || run.nothingLeft())
                return;
            run.opening = true;
        }
        QString why;
        bool abandoned = false;
        ownSource = ZipSource::openUnlessGivenUp(run.archive, [&run] { return run.nothingLeft(); }, &abandoned, &why);
        {
            std::lock_guard<std::mutex> lock(run.openMutex);
            run.opening = false;
        }
        run.openTurn.notify_all();
        if (!ownSource) {
            if (!abandoned)
                run.fail(why);
            return;
        }
        source = ownSource.get();
    }
    std::unique_ptr<ZipFolders::Cache> ownFolders;
    if (!folders) {
        ownFolders = std::make_unique<ZipFolders::Cache>(run.folders);
        folders = ownFolders.get();
    }
    const std::unique_ptr<char[]> buffer(new char[size_t(std::min(kChunk, run.byteStep))]);
    Pending pending;
    while (!run.stopped()) {
        const size_t k = run.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= run.order.size()) {
            report(run, pending);
            break;
        }
        if (!extractFile(run, source->zip(), run.plan.files[run.order[k]], *folders, buffer.get(), pending))
            break;
    }
}

// The files, on this thread and as many helpers as the system gives.
void writeFiles(Run &run, ZipSource *source, ZipFolders::Cache &folders, int threads)
{
    run.order.resize(run.plan.files.size());
    for (size_t i = 0; i < run.order.size(); ++i)
        run.order[i] = i;
    std::stable_sort(run.order.begin(), run.order.end(),
                     [&](size_t a, size_t b) { return run.plan.files[a].size > run.plan.files[b].size; });
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(std::max(0, threads - 1)));
    for (int i = 1; i < threads; ++i) {
        std::thread helper;
        if (!DedicatedThreads::start(&helper, [&run] { work(run, nullptr, nullptr); }))
            break; // the threads there are share the work
        helpers.push_back(std::move(helper));
    }
    work(run, source, &folders);
    {
        std::lock_guard<std::mutex> lock(run.openMutex);
        run.finished = true;
    }
    run.openTurn.notify_all();
    for (std::thread &t : helpers)
        t.join();
}

bool createLinks(Run &run, ZipFolders::Cache &folders, QString *why)
{
    for (const ZipPlan::Item &link : run.plan.links) {
        if (run.progress.isCancelled()) {
            *why = ZipErrors::cancelled();
            return false;
        }
        if (!ZipNames::isChild(link.name)) {
            *why = writeFailure(EINVAL, link.shownName);
            return false;
        }
        const int dirfd = folders.open(link.folder);
        if (dirfd < 0) {
            *why = writeFailure(errno, link.shownName);
            return false;
        }
        for (int n = 1;; ++n) {
            const QByteArray name = n == 1 ? link.name : FileNames::alternate(link.name, n);
            if (symlinkat(link.linkTarget.constData(), dirfd, name.constData()) == 0) {
                run.ledger.record(link.folder, name);
                break;
            }
            if (errno != EEXIST || n >= ZipNames::kMaxAlternates) {
                *why = writeFailure(errno, link.shownName);
                return false;
            }
        }
    }
    run.progress.advance(qint64(run.plan.links.size()));
    return true;
}

// Takes away what a failed attempt made, newest first, so that folders are empty
// by the time their turn comes. A folder that holds anything else stays.
void rollBack(Run &run, ZipFolders::Cache &folders)
{
    for (const ExtractionLedger::Item &item : run.ledger.takeNewestFirst()) {
        const int dirfd = folders.open(item.folder);
        if (dirfd >= 0)
            unlinkat(dirfd, item.name.constData(), item.isFolder ? AT_REMOVEDIR : 0);
    }
}

QString destinationFailure(int error, const QString &name)
{
    if (error == ENOTDIR || error == ELOOP)
        return QStringLiteral("“%1” isn’t a folder").arg(name);
    if (error == ENOENT)
        return QStringLiteral("the folder “%1” doesn’t exist").arg(name);
    return PosixFiles::describeBriefly(error, PosixFiles::Action::open, name);
}

} // namespace

QString extractAll(const QString &archivePath, const QString &destination, const Options &options)
{
    const QString archiveName = PosixFiles::escapedText(PosixFiles::displayName(archivePath));
    const auto failed = [&](const QString &why) { return ZipErrors::extractionFailed(archiveName, why); };
    ExtractionProgress &progress = *options.progress;
    progress.checkpoint();

    QString why;
    const std::shared_ptr<ZipArchiveFile> archive = ZipArchiveFile::open(archivePath, &why);
    if (!archive)
        return failed(why);
    std::unique_ptr<ZipSource> first = ZipSource::open(archive, &why);
    if (!first)
        return failed(why);
    ZipPlan plan;
    if (!plan.read(first->zip(), options.nameEncoding, progress, &why))
        return failed(why);
    progress.setTotalUnitCount(plan.totalUnits);

    const QByteArray nativeDestination = PosixFiles::nativePath(destination);
    FileHandle destinationFd(nativeDestination.isEmpty()
                                 ? -1
                                 : ::open(nativeDestination.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!destinationFd.isValid())
        return failed(destinationFailure(nativeDestination.isEmpty() ? ENOENT : errno,
                                         PosixFiles::escapedText(PosixFiles::displayName(destination))));

    ZipFolders folders(plan, destinationFd.fd());
    ZipFolders::Cache cache(folders);
    Run run(plan, folders, archive, progress);
    const int cores = options.threads > 0 ? options.threads : QThread::idealThreadCount();
    const int threads = int(std::clamp<qint64>(qint64(plan.files.size()), 1, std::max(1, cores)));
    // The percentage moves at least once in every hundredth of the files or of
    // their bytes, whichever comes first, however the work is shared out: each
    // worker reports a hundredth of that. Each report costs a call on the main
    // thread, so there are about 200 per worker, however big the archive.
    qint64 fileBytes = 0;
    for (const ZipPlan::Item &file : plan.files)
        fileBytes += file.size;
    const qint64 shares = 100 * qint64(threads);
    run.entryStep = std::max<qint64>(1, qint64(plan.files.size()) / shares);
    run.byteStep = std::max<qint64>(1, fileBytes / shares);

    const auto attemptFailed = [&](const QString &reason) {
        if (!progress.isCancelled())
            rollBack(run, cache);
        return failed(reason);
    };
    if (!folders.create(cache, run.ledger, progress, &why))
        return attemptFailed(why);
    progress.advance(plan.folderEntries);

    writeFiles(run, first.get(), cache, threads);
    if (!run.error.isEmpty())
        return attemptFailed(run.error);
    if (progress.isCancelled())
        return failed(ZipErrors::cancelled());
    if (!createLinks(run, cache, &why))
        return attemptFailed(why);
    return {};
}

} // namespace ZipArchive
