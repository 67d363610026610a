#include "platform/Id3TextFrames.h"

#include "platform/AudioFileProbe.h"

#include <QFile>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace Id3TextFrames {

Result read(const QString &path, const char *frameId)
{
    Result result;
    if (const auto error = AudioFileProbe::readError(path)) {
        result.error = *error;
        return result;
    }
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isOpen()) {
        result.error = QStringLiteral("The file couldn’t be opened.");
        return result;
    }
    if (!file.hasID3v2Tag())
        return result;
    result.hasTag = true;
    const TagLib::ID3v2::FrameList &frames = file.ID3v2Tag()->frameListMap()[frameId];
    if (!frames.isEmpty())
        result.text = QString::fromStdWString(frames.front()->toString().toWString());
    return result;
}

} // namespace Id3TextFrames
