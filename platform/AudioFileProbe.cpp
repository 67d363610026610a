#include "platform/AudioFileProbe.h"

#include "platform/FileErrors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

namespace {

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

namespace AudioFileProbe {

std::optional<QString> readError(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return FileErrors::describe(EISDIR, path, FileErrors::Action::read);
    QFile file(path);
    if (!file.exists())
        return FileErrors::describe(ENOENT, path, FileErrors::Action::read);
    if (!file.open(QIODevice::ReadOnly))
        return FileErrors::describe(EACCES, path, FileErrors::Action::read);
    return std::nullopt;
}

Result probe(const QString &path)
{
    if (const auto error = readError(path))
        return {*error, std::nullopt};
    if (QFileInfo(path).size() == 0)
        return {QStringLiteral("The file “%1” couldn’t be opened because it is empty.").arg(displayName(path)), std::nullopt};

    const QByteArray name = QFile::encodeName(path);
    const TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Fast);
    if (ref.isNull())
        return {{}, std::nullopt};
    const TagLib::AudioProperties *properties = ref.audioProperties();
    if (!properties || properties->sampleRate() <= 0 || properties->lengthInMilliseconds() <= 0)
        return {QStringLiteral("The file “%1” couldn’t be opened because it isn’t in a format that can be played.")
                    .arg(displayName(path)),
                std::nullopt};
    return {{}, properties->lengthInMilliseconds() / 1000.0};
}

} // namespace AudioFileProbe
