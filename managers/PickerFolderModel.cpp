#include "managers/PickerFolderModel.h"

#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"

#include <QCollator>
#include <QThreadPool>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString shownName(const QString &path)
{
    const QString name = PosixFiles::displayName(path);
    return name.isEmpty() ? QStringLiteral("/") : PosixFiles::displayText(name);
}

// Names as people sort them: runs of digits by their value ("Track 2" before
// "Track 10"), the rest by the collator, letter case aside. QCollator's own numeric
// mode does nothing in the C locale, which a session may well have.
int compareNames(const QCollator &collator, QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        qsizetype endA = i, endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA)
            ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB)
            ++endB;
        const QStringView runA = a.sliced(i, endA - i), runB = b.sliced(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            QStringView valueA = runA, valueB = runB;
            while (valueA.size() > 1 && valueA.front() == QLatin1Char('0'))
                valueA = valueA.sliced(1);
            while (valueB.size() > 1 && valueB.front() == QLatin1Char('0'))
                valueB = valueB.sliced(1);
            order = valueA.size() != valueB.size() ? (valueA.size() < valueB.size() ? -1 : 1) : valueA.compare(valueB);
        } else {
            order = collator.compare(runA.toString().toCaseFolded(), runB.toString().toCaseFolded());
        }
        if (order != 0)
            return order;
        i = endA;
        j = endB;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return a.compare(b); // the same but for letter case or leading zeros
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

PickerFolderModel::PickerFolderModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PickerFolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PickerFolderModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return PosixFiles::displayText(entry.name);
    case PathRole:
        return childPath(m_folder, entry.name);
    case IsFolderRole:
        return entry.isFolder;
    default:
        return {};
    }
}

QHash<int, QByteArray> PickerFolderModel::roleNames() const
{
    return {{NameRole, "name"}, {PathRole, "path"}, {IsFolderRole, "isFolder"}};
}

QString PickerFolderModel::folderName() const
{
    return m_folder.isEmpty() ? QString() : shownName(m_folder);
}

QString PickerFolderModel::parentName() const
{
    return canGoUp() ? shownName(parentOf(m_folder)) : QString();
}

bool PickerFolderModel::canGoUp() const
{
    return !m_folder.isEmpty() && m_folder != QLatin1String("/");
}

void PickerFolderModel::setFoldersOnly(bool value)
{
    if (m_foldersOnly == value)
        return;
    m_foldersOnly = value;
    Q_EMIT filterChanged();
    reload();
}

void PickerFolderModel::setExtensions(const QStringList &extensions)
{
    QStringList lower;
    for (const QString &extension : extensions)
        lower << extension.toLower();
    if (m_extensions == lower)
        return;
    m_extensions = lower;
    Q_EMIT filterChanged();
    reload();
}

void PickerFolderModel::open(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return;
    if (path != m_folder) {
        m_folder = path;
        // The old rows go at once: a tap on one must not pick from the folder left.
        if (!m_entries.isEmpty()) {
            beginRemoveRows({}, 0, int(m_entries.size()) - 1);
            m_entries.clear();
            endRemoveRows();
        }
        Q_EMIT folderChanged();
    }
    reload();
}

void PickerFolderModel::goUp()
{
    if (canGoUp())
        open(parentOf(m_folder));
}

QString PickerFolderModel::pathAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? childPath(m_folder, m_entries.at(row).name) : QString();
}

bool PickerFolderModel::isFolderAt(int row) const
{
    return row >= 0 && row < m_entries.size() && m_entries.at(row).isFolder;
}

void PickerFolderModel::reload()
{
    if (m_folder.isEmpty())
        return;
    const quint64 generation = ++m_generation;
    if (!m_loading) {
        m_loading = true;
        Q_EMIT loadingChanged();
    }
    const MainThread::Guard guard(this);
    WorkThreads::pool()->start([this, guard, generation, folder = m_folder, foldersOnly = m_foldersOnly,
                                extensions = m_extensions] {
        QList<Entry> entries;
        const bool readable = list(folder, foldersOnly, extensions, &entries);
        // Run only while this model still exists.
        guard.post([this, generation, readable, entries = std::move(entries)] { apply(generation, readable, entries); });
    });
}

void PickerFolderModel::apply(quint64 generation, bool readable, const QList<Entry> &entries)
{
    if (generation != m_generation)
        return; // another folder, or another filter, since
    if (!m_entries.isEmpty()) {
        beginRemoveRows({}, 0, int(m_entries.size()) - 1);
        m_entries.clear();
        endRemoveRows();
    }
    if (!entries.isEmpty()) {
        beginInsertRows({}, 0, int(entries.size()) - 1);
        m_entries = entries;
        endInsertRows();
    }
    m_loading = false;
    m_unreadable = !readable;
    Q_EMIT loadingChanged();
}

bool PickerFolderModel::list(const QString &folder, bool foldersOnly, const QStringList &extensions, QList<Entry> *entries)
{
    const QByteArray native = PosixFiles::nativePath(folder);
    if (native.isEmpty())
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.') // hidden, and "." and ".."
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), name, &st, 0) != 0)
                continue; // a dangling link, or gone since
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (!isFolder && !(isFile && !foldersOnly))
            continue;
        const QString text = PosixFiles::pathFromNative(name, qsizetype(strlen(name)));
        if (isFile) {
            const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
            if (dot <= 0 || !extensions.contains(text.mid(dot + 1).toLower()))
                continue;
        }
        entries->append({text, isFolder});
    }
    closedir(dir);

    const QCollator collator;
    std::stable_sort(entries->begin(), entries->end(), [&collator](const Entry &a, const Entry &b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        return compareNames(collator, a.name, b.name) < 0;
    });
    return true;
}
