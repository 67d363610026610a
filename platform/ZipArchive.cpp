#include "platform/ZipArchive.h"

#include "platform/ExtractionLedger.h"
#include "platform/ExtractionProgress.h"
#include "platform/PosixFiles.h"
#include "platform/ZipPlan.h"
#include "platform/ZipSource.h"

#include <QFile>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ZipArchive {

namespace {

constexpr qint64 kChunk = 1 << 20;
constexpr int kMaxAlternates = 10000;

const QString &cancelledReason()
{
    static const QString text = QStringLiteral("the extraction was cancelled");
    return text;
}

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int f = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = f;
    }
};

// "Song.mp3" -> "Song 2.mp3"; "README" -> "README 2"; ".hidden" -> ".hidden 2".
QByteArray alternateName(const QByteArray &name, int n)
{
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray suffix = ' ' + QByteArray::number(n);
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.isEmpty() ? name : folder + '/' + name;
}

// A name that stays in its folder. The plan never makes another; checking again
// costs nothing and keeps a mistake there from writing elsewhere.
bool isChildName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

// The folder at `relative` below `root`, reached without following any link.
int openBeneath(int root, const QByteArray &relative)
{
    int fd = fcntl(root, F_DUPFD_CLOEXEC, 0);
    if (relative.isEmpty() || fd < 0)
        return fd;
    for (const QByteArray &part : relative.split('/')) {
        if (!isChildName(part)) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        const int next = openat(fd, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(fd);
        if (next < 0) {
            errno = err;
            return -1;
        }
        fd = next;
    }
    return fd;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString writeFailure(int error, const QString &name)
{
    return PosixFiles::describeBriefly(error, PosixFiles::Action::write, name);
}

// Shared by the workers of one extraction.
struct Run {
    Run(const ZipPlan &p, std::shared_ptr<ZipArchiveFile> a, int d, ExtractionProgress &pr, ExtractionLedger &l)
        : plan(p), archive(std::move(a)), destination(d), progress(pr), ledger(l)
    {
    }
    const ZipPlan &plan;
    std::vector<QByteArray> folderPaths; // actual paths below the destination, by plan folder
    std::shared_ptr<ZipArchiveFile> archive;
    int destination = -1;
    ExtractionProgress &progress;
    ExtractionLedger &ledger;

    qint64 progressStep = kChunk; // units a worker gathers before it reports them
    std::vector<size_t> order; // files, largest first, so the cores finish together
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    QMutex mutex;
    QString error;

    void fail(const QString &why)
    {
        QMutexLocker lock(&mutex);
        if (error.isEmpty())
            error = why;
        failed.store(true, std::memory_order_relaxed);
    }
    bool stopped() const { return failed.load(std::memory_order_relaxed) || progress.isCancelled(); }
};

bool createFolders(Run &run, QString *why)
{
    const auto &folders = run.plan.folders;
    run.folderPaths.assign(folders.size(), QByteArray());
    for (size_t i = 1; i < folders.size(); ++i) {
        if (run.progress.isCancelled()) {
            *why = cancelledReason();
            return false;
        }
        const ZipPlan::Folder &folder = folders[i];
        const QByteArray &parentPath = run.folderPaths[size_t(folder.parent)];
        if (!isChildName(folder.name)) {
            *why = PosixFiles::describeBriefly(EINVAL, PosixFiles::Action::create, QFile::decodeName(folder.name));
            return false;
        }
        Fd parent(openBeneath(run.destination, parentPath));
        if (parent.fd < 0) {
            *why = writeFailure(errno, QFile::decodeName(parentPath));
            return false;
        }
        QByteArray chosen;
        for (int n = 1; chosen.isEmpty(); ++n) {
            const QByteArray candidate = n == 1 ? folder.name : alternateName(folder.name, n);
            if (mkdirat(parent.fd, candidate.constData(), 0777) == 0) {
                chosen = candidate;
                run.ledger.recordWritten(joined(parentPath, chosen));
                break;
            }
            const int err = errno;
            struct stat st;
            // A folder of the entry's own name is merged into, and so is one that an
            // earlier attempt made under another name; anything else keeps its name.
            if (err == EEXIST && (n == 1 || run.ledger.claim(joined(parentPath, candidate)))
                && fstatat(parent.fd, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                chosen = candidate;
            } else if (err != EEXIST || n >= kMaxAlternates) {
                *why = PosixFiles::describeBriefly(err, PosixFiles::Action::create, QFile::decodeName(folder.name));
                return false;
            }
        }
        run.folderPaths[i] = joined(parentPath, chosen);
    }
    run.progress.advance(run.plan.folderEntries);
    return true;
}

struct Created {
    int fd = -1;
    int error = 0;
    QByteArray name;
    QByteArray path;
};

// A new file for the entry; a name that is taken by anything this extraction did
// not write is left alone and the next free name used.
Created createFile(Run &run, int dirfd, const ZipPlan::Item &item)
{
    const QByteArray &folder = run.folderPaths[size_t(item.folder)];
    Created c;
    if (!isChildName(item.name)) {
        c.error = EINVAL;
        return c;
    }
    for (int n = 1; n <= kMaxAlternates; ++n) {
        c.name = n == 1 ? item.name : alternateName(item.name, n);
        c.path = joined(folder, c.name);
        c.fd = openat(dirfd, c.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (c.fd >= 0) {
            run.ledger.recordWritten(c.path);
            return c;
        }
        if (errno != EEXIST) {
            c.error = errno;
            return c;
        }
        struct stat st;
        if (run.ledger.claim(c.path) && fstatat(dirfd, c.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(st.st_mode)) {
            c.fd = openat(dirfd, c.name.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            if (c.fd >= 0) {
                run.ledger.recordWritten(c.path);
                return c;
            }
        }
    }
    c.error = EEXIST;
    return c;
}

// The folders a worker writes into, kept open while there are not too many.
struct FolderCache {
    static constexpr size_t kMaxOpen = 64;
    std::vector<std::pair<int, int>> open; // plan folder, fd
    ~FolderCache() { clear(); }
    void clear()
    {
        for (const auto &entry : open)
            ::close(entry.second);
        open.clear();
    }
    int get(const Run &run, int folder)
    {
        for (const auto &entry : open)
            if (entry.first == folder)
                return entry.second;
        const int fd = openBeneath(run.destination, run.folderPaths[size_t(folder)]);
        if (fd < 0)
            return -1;
        if (open.size() == kMaxOpen)
            clear();
        open.emplace_back(folder, fd);
        return fd;
    }
};

// False when the worker is to stop (a failure, already recorded, or a cancel).
bool extractFile(Run &run, zip_t *zip, const ZipPlan::Item &item, FolderCache &folders, char *buffer, qint64 &pending)
{
    const char *raw = zip_get_name(zip, item.index, ZIP_FL_ENC_RAW);
    if (!raw || item.rawName != raw) {
        run.fail(QStringLiteral("the archive changed while it was being extracted"));
        return false;
    }
    const int dirfd = folders.get(run, item.folder);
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
    // Whole chunks are written: libzip hands the data out in smaller pieces.
    qint64 filled = 0;
    while (!run.stopped()) {
        const zip_int64_t n = zip_fread(file, buffer + filled, zip_uint64_t(kChunk - filled));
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
        if (filled < kChunk && n > 0)
            continue;
        if (!writeAll(out.fd, buffer, filled)) {
            why = writeFailure(errno, item.shownName);
            break;
        }
        pending += filled;
        filled = 0;
        if (n == 0) {
            complete = true;
            break;
        }
        if (pending >= run.progressStep) {
            run.progress.advance(pending);
            pending = 0;
        }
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
        run.ledger.forget(out.path);
        if (!why.isEmpty())
            run.fail(why);
        return false;
    }
    if (++pending >= run.progressStep) {
        run.progress.advance(pending);
        pending = 0;
    }
    return true;
}

void work(Run &run, ZipSource *source)
{
    std::unique_ptr<ZipSource> own;
    if (!source) {
        QString why;
        own = ZipSource::open(run.archive, false, &why);
        if (!own) {
            run.fail(why);
            return;
        }
        source = own.get();
    }
    const std::unique_ptr<char[]> buffer(new char[size_t(kChunk)]);
    FolderCache folders;
    qint64 pending = 0;
    while (!run.stopped()) {
        const size_t k = run.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= run.order.size()) {
            run.progress.advance(pending);
            break;
        }
        if (!extractFile(run, source->zip(), run.plan.files[run.order[k]], folders, buffer.get(), pending))
            break;
    }
}

bool createLinks(Run &run, QString *why)
{
    for (const ZipPlan::Item &link : run.plan.links) {
        if (run.progress.isCancelled()) {
            *why = cancelledReason();
            return false;
        }
        if (!isChildName(link.name)) {
            *why = writeFailure(EINVAL, link.shownName);
            return false;
        }
        Fd dir(openBeneath(run.destination, run.folderPaths[size_t(link.folder)]));
        if (dir.fd < 0) {
            *why = writeFailure(errno, link.shownName);
            return false;
        }
        bool done = false;
        for (int n = 1; !done; ++n) {
            const QByteArray name = n == 1 ? link.name : alternateName(link.name, n);
            const QByteArray path = joined(run.folderPaths[size_t(link.folder)], name);
            struct stat st;
            if (run.ledger.claim(path) && fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(st.st_mode))
                unlinkat(dir.fd, name.constData(), 0);
            if (symlinkat(link.linkTarget.constData(), dir.fd, name.constData()) == 0) {
                run.ledger.recordWritten(path);
                done = true;
            } else if (errno != EEXIST || n >= kMaxAlternates) {
                *why = writeFailure(errno, link.shownName);
                return false;
            }
        }
    }
    run.progress.advance(qint64(run.plan.links.size()));
    return true;
}

QString destinationFailure(int error, const QString &destination)
{
    const QString name = PosixFiles::displayName(destination);
    if (error == ENOTDIR || error == ELOOP)
        return QStringLiteral("“%1” isn’t a folder").arg(name);
    if (error == ENOENT)
        return QStringLiteral("the folder “%1” doesn’t exist").arg(name);
    return PosixFiles::describeBriefly(error, PosixFiles::Action::open, name);
}

} // namespace

QString extractAll(const QString &archivePath, const QString &destination, const Options &options)
{
    const QString archiveName = PosixFiles::displayName(archivePath);
    const auto failed = [&](const QString &why) { return ZipErrors::extractionFailed(archiveName, why); };
    ExtractionProgress &progress = *options.progress;
    ExtractionLedger &ledger = *options.ledger;

    const QByteArray nativeArchive = PosixFiles::nativePath(archivePath);
    const QByteArray nativeDestination = PosixFiles::nativePath(destination);
    if (nativeArchive.isEmpty())
        return failed(QStringLiteral("it doesn’t exist"));
    QString why;
    const std::shared_ptr<ZipArchiveFile> archive = ZipArchiveFile::open(nativeArchive, &why);
    if (!archive)
        return failed(why);
    std::unique_ptr<ZipSource> first = ZipSource::open(archive, true, &why);
    if (!first)
        return failed(why);
    ZipPlan plan;
    if (!plan.read(first->zip(), options.nameEncoding, progress, &why))
        return failed(why);
    progress.setTotalUnitCount(plan.totalUnits);

    Fd destinationFd(nativeDestination.isEmpty()
                         ? -1
                         : ::open(nativeDestination.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (destinationFd.fd < 0)
        return failed(destinationFailure(nativeDestination.isEmpty() ? ENOENT : errno, destination));

    Run run(plan, archive, destinationFd.fd, progress, ledger);
    // About a thousand reports at most, however many entries: the percentage has
    // a hundred steps, and each report is a call on the main thread.
    run.progressStep = std::max<qint64>(kChunk, plan.totalUnits / 1000);
    if (!createFolders(run, &why))
        return failed(why);

    run.order.resize(plan.files.size());
    for (size_t i = 0; i < run.order.size(); ++i)
        run.order[i] = i;
    std::stable_sort(run.order.begin(), run.order.end(),
                     [&](size_t a, size_t b) { return plan.files[a].size > plan.files[b].size; });
    const int cores = options.threads > 0 ? options.threads : QThread::idealThreadCount();
    const int threads = int(std::clamp<qint64>(qint64(plan.files.size()), 1, std::max(1, cores)));
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back([&run] { work(run, nullptr); });
    work(run, first.get());
    for (std::thread &t : helpers)
        t.join();
    if (!run.error.isEmpty())
        return failed(run.error);
    if (progress.isCancelled())
        return failed(cancelledReason());

    if (!createLinks(run, &why))
        return failed(why);
    return {};
}

} // namespace ZipArchive
