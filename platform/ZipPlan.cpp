#include "platform/ZipPlan.h"

#include "platform/ExtractionProgress.h"
#include "platform/ZipEntryPath.h"
#include "platform/ZipSource.h"

#include <QFile>
#include <QHash>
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

} // namespace

bool ZipPlan::read(zip_t *zip, TextEncoding encoding, const ExtractionProgress &progress, QString *why)
{
    folders.assign(1, Folder{});
    files.clear();
    links.clear();
    totalUnits = 0;
    folderEntries = 0;
    QHash<QString, int> folderIndex; // decoded relative path -> index

    const auto folderFor = [&](const QStringList &parts, qsizetype count) {
        int current = 0;
        QString key;
        for (qsizetype i = 0; i < count; ++i) {
            key += (i ? QStringLiteral("/") : QString()) + parts[i];
            auto it = folderIndex.constFind(key);
            if (it == folderIndex.cend()) {
                folders.push_back(Folder{current, QFile::encodeName(parts[i])});
                it = folderIndex.insert(key, int(folders.size() - 1));
            }
            current = *it;
        }
        return current;
    };

    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (progress.isCancelled()) {
            *why = QStringLiteral("the extraction was cancelled");
            return false;
        }
        const auto index = zip_uint64_t(i);
        const char *raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        zip_stat_t st;
        if (!raw || zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &st) != 0) {
            *why = ZipErrors::entryDamaged(QString::number(i + 1), zip_get_error(zip));
            return false;
        }
        const TextEncoding nameEncoding = markedUtf8(zip, index, raw) ? TextEncoding::utf8 : encoding;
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

        ++totalUnits;
        if (parts->isEmpty() || isFolder) {
            folderFor(*parts, parts->size()); // an empty list is the destination itself
            ++folderEntries;
            continue;
        }
        Item item;
        item.index = index;
        item.rawName = QByteArray(raw);
        item.folder = folderFor(*parts, parts->size() - 1);
        item.name = QFile::encodeName(parts->last());
        item.shownName = *name;
        item.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        if (item.size < 0 || item.size > std::numeric_limits<qint64>::max() / 2 - totalUnits) {
            *why = ZipErrors::entryDamaged(*name, zip_get_error(zip));
            return false;
        }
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
            item.linkTarget = QFile::encodeName(*text);
            links.push_back(std::move(item));
            continue;
        }
        totalUnits += item.size;
        files.push_back(std::move(item));
    }
    return true;
}
