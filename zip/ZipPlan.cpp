#include "zip/ZipPlan.h"

#include "zip/ExtractionProgress.h"
#include "zip/ZipEntryPath.h"
#include "zip/ZipSource.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <sys/stat.h>

namespace {

// Longer than any path the system accepts: such a "link" is no link.
constexpr qint64 kMaxLinkTarget = 4096;

bool hasHighByte(const char *s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return true;
    return false;
}

// libzip hands back the stored bytes unchanged under ENC_STRICT only when the
// entry says it is UTF-8 (the flag, or a Unicode path field, which libzip has
// already applied). For plain ASCII the question does not matter.
bool markedUtf8(zip_t *zip, zip_uint64_t index, const char *raw)
{
    if (!hasHighByte(raw))
        return true;
    const char *strict = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
    return strict && qstrcmp(strict, raw) == 0;
}

// How the names that do not say they are UTF-8 are read, decided for all of them
// together so that one archive never mixes encodings. Archivers on Linux write UTF-8
// without the flag, and such bytes are often valid Shift JIS too ("café" would read
// "cafﾃｩ"): when every one of those names is valid UTF-8, each holding a multi-byte
// sequence, they are UTF-8; otherwise the attempt's encoding holds. Plain ASCII
// names count for neither.
TextEncoding unmarkedNamesEncoding(zip_t *zip, zip_int64_t count, TextEncoding attempt)
{
    if (attempt == TextEncoding::utf8)
        return attempt;
    bool multiByte = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char *raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        if (!raw)
            return attempt; // damaged: reading the entries says so
        if (markedUtf8(zip, index, raw))
            continue;
        if (!decodeMultiByteUtf8(QByteArrayView(raw)))
            return attempt;
        multiByte = true;
    }
    return multiByte ? TextEncoding::utf8 : attempt;
}

bool readLinkTarget(zip_t *zip, const ZipPlan::Item &item, QByteArray *target, QString *why)
{
    if (item.size > kMaxLinkTarget) {
        *why = QStringLiteral("the symbolic link “%1” is damaged").arg(item.shownName);
        return false;
    }
    zip_file_t *file = zip_fopen_index(zip, item.index, 0);
    if (!file) {
        *why = ZipErrors::entryDamaged(item.shownName, zip_get_error(zip));
        return false;
    }
    char buffer[kMaxLinkTarget + 1];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer + total, sizeof buffer - total);
        if (n < 0) {
            *why = ZipErrors::entryDamaged(item.shownName, zip_file_get_error(file));
            zip_fclose(file);
            return false;
        }
        if (n == 0)
            break;
        total += n;
        if (total > item.size) {
            zip_fclose(file);
            *why = QStringLiteral("the symbolic link “%1” is damaged").arg(item.shownName);
            return false;
        }
    }
    if (const int err = zip_fclose(file)) {
        zip_error_t error;
        zip_error_init_with_code(&error, err);
        *why = ZipErrors::entryDamaged(item.shownName, &error);
        zip_error_fini(&error);
        return false;
    }
    *target = QByteArray(buffer, total);
    return true;
}

// The names an archive claims, each item once: a folder may be named by many
// entries, anything else by one. Two entries that land on one item leave the
// archive's meaning open (which one is the file?), so the attempt fails.
class ZipPlanNames
{
public:
    explicit ZipPlanNames(ZipPlan &plan) : m_plan(plan) {}

    // The folder `count` components deep on the way to `parts`, made where missing;
    // -1 with *why set when a file or link already holds one of those names.
    int folder(const QStringList &parts, qsizetype count, const QString &entry, QString *why)
    {
        int current = 0;
        for (qsizetype i = 0; i < count; ++i) {
            Key key{current, parts[i].toUtf8()};
            if (const auto leaf = m_leaves.constFind(key); leaf != m_leaves.cend()) {
                *why = notAFolder(leaf->entry, leaf->link, entry);
                return -1;
            }
            auto it = m_folders.constFind(key);
            if (it == m_folders.cend()) {
                m_plan.folders.push_back(ZipPlan::Folder{current, key.second, entry});
                it = m_folders.insert(std::move(key), int(m_plan.folders.size() - 1));
            }
            current = *it;
        }
        return current;
    }

    // Claims the name of a file or link in `folder`; false with *why set when
    // another entry has it.
    bool claim(int folder, const QByteArray &name, const QString &entry, bool link, QString *why)
    {
        Key key{folder, name};
        if (const auto it = m_folders.constFind(key); it != m_folders.cend()) {
            *why = notAFolder(entry, link, m_plan.folders[size_t(*it)].entry);
            return false;
        }
        if (const auto it = m_leaves.constFind(key); it != m_leaves.cend()) {
            *why = QStringLiteral("the entries “%1” and “%2” have the same name").arg(it->entry, entry);
            return false;
        }
        m_leaves.insert(std::move(key), Leaf{entry, link});
        return true;
    }

private:
    using Key = std::pair<int, QByteArray>; // parent folder, on-disk name
    struct Leaf {
        QString entry;
        bool link = false;
    };

    static QString notAFolder(const QString &leaf, bool link, const QString &needsFolder)
    {
        return QStringLiteral("the entry “%1” is %2 where the entry “%3” needs a folder")
            .arg(leaf, link ? QStringLiteral("a symbolic link") : QStringLiteral("a file"), needsFolder);
    }

    ZipPlan &m_plan;
    QHash<Key, int> m_folders;
    QHash<Key, Leaf> m_leaves;
};

} // namespace

bool ZipPlan::read(zip_t *zip, TextEncoding encoding, const ExtractionProgress &progress, QString *why)
{
    folders.assign(1, Folder{});
    files.clear();
    links.clear();
    totalUnits = 0;
    folderEntries = 0;
    ZipPlanNames names(*this);

    const zip_int64_t count = zip_get_num_entries(zip, 0);
    const TextEncoding unmarked = unmarkedNamesEncoding(zip, count, encoding);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (progress.isCancelled()) {
            *why = ZipErrors::cancelled();
            return false;
        }
        const auto index = zip_uint64_t(i);
        const char *raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        zip_stat_t st;
        if (!raw || zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &st) != 0) {
            *why = ZipErrors::entryDamaged(QString::number(i + 1), zip_get_error(zip));
            return false;
        }
        const TextEncoding nameEncoding = markedUtf8(zip, index, raw) ? TextEncoding::utf8 : unmarked;
        const std::optional<QString> name = decodeText(QByteArrayView(raw), nameEncoding);
        if (!name) {
            *why = QStringLiteral("the name of an entry can’t be read as %1").arg(encodingName(nameEncoding));
            return false;
        }
        const std::optional<QStringList> parts = ZipEntryPath::components(*name);
        if (!parts) {
            *why = QStringLiteral("the entry “%1” would be written outside the destination folder").arg(*name);
            return false;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            *why = QStringLiteral("the entry “%1” is encrypted").arg(*name);
            return false;
        }

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(zip, index, 0, &system, &attributes);
        const mode_t mode = system == ZIP_OPSYS_UNIX ? mode_t(attributes >> 16) : 0;
        const bool isFolder = name->endsWith(QLatin1Char('/')) || S_ISDIR(mode);
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;

        ++totalUnits;
        if (parts->isEmpty()) {
            // "." or "./": only a folder entry may name the destination, and it has
            // nothing to add; data there would be lost without a word.
            if (!isFolder || size != 0) {
                *why = QStringLiteral("the entry “%1” would take the place of the destination folder").arg(*name);
                return false;
            }
            ++folderEntries;
            continue;
        }
        if (isFolder) {
            if (names.folder(*parts, parts->size(), *name, why) < 0)
                return false;
            ++folderEntries;
            continue;
        }
        Item item;
        item.index = index;
        item.rawName = QByteArray(raw);
        item.folder = names.folder(*parts, parts->size() - 1, *name, why);
        if (item.folder < 0)
            return false;
        item.name = parts->last().toUtf8();
        item.shownName = *name;
        item.size = size;
        if (item.size < 0 || item.size > std::numeric_limits<qint64>::max() / 2 - totalUnits) {
            *why = ZipErrors::entryDamaged(*name, zip_get_error(zip));
            return false;
        }
        if (!names.claim(item.folder, item.name, *name, S_ISLNK(mode), why))
            return false;
        if (S_ISLNK(mode)) {
            QByteArray target;
            if (!readLinkTarget(zip, item, &target, why))
                return false;
            const std::optional<QString> text = decodeText(target, nameEncoding);
            if (!text) {
                *why = QStringLiteral("the target of the symbolic link “%1” can’t be read as %2")
                           .arg(*name, encodingName(nameEncoding));
                return false;
            }
            if (!ZipEntryPath::linkTargetStaysInside(parts->mid(0, parts->size() - 1), *text)) {
                *why = QStringLiteral("the symbolic link “%1” points outside the destination folder").arg(*name);
                return false;
            }
            item.linkTarget = text->toUtf8();
            links.push_back(std::move(item));
            continue;
        }
        totalUnits += item.size;
        files.push_back(std::move(item));
    }
    return true;
}

QString ZipPlan::folderPath(int folder) const
{
    QStringList parts;
    for (int f = folder; f > 0; f = folders[size_t(f)].parent)
        parts.append(QString::fromUtf8(folders[size_t(f)].name));
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('/'));
}
