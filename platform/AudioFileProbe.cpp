#include "platform/AudioFileProbe.h"

#include "platform/FileErrors.h"
#include "platform/PosixFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tfilestream.h>

namespace {

QString shownName(const QString &path)
{
    return PosixFiles::escapedText(PosixFiles::displayName(path));
}

// The tag library picks a file's format by the extension of its stream's name; an
// open file has none, so the stream carries the one of the file's real name.
class NamedStream : public TagLib::FileStream
{
public:
    NamedStream(int fd, const QString &path)
        : TagLib::FileStream(fd, /*openReadOnly=*/true)
    {
        const QString name = PosixFiles::displayName(path);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        m_name = "probe";
        if (dot >= 0)
            m_name += name.mid(dot).toLower().toStdString();
    }
    TagLib::FileName name() const override { return m_name.c_str(); }

private:
    std::string m_name;
};

} // namespace

namespace AudioFileProbe {

Result probe(const QString &path)
{
    Result result;
    int cause = 0;
    FileHandle file = FileHandle::openRegularFile(path, &cause);
    if (!file.isValid()) {
        result.error = FileErrors::describe(cause, path, FileErrors::Action::read);
        return result;
    }
    struct stat st;
    if (fstat(file.fd(), &st) == 0 && st.st_size == 0) {
        result.error = QStringLiteral("The file “%1” couldn’t be opened because it is empty.").arg(shownName(path));
        return result;
    }

    // The stream closes the descriptor it is given: it gets a copy.
    const int copy = ::dup(file.fd());
    if (copy < 0) {
        result.error = FileErrors::describe(errno, path, FileErrors::Action::read);
        return result;
    }
    NamedStream stream(copy, path);
    {
        const TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Fast);
        if (!ref.isNull()) {
            const TagLib::AudioProperties *properties = ref.audioProperties();
            if (!properties || properties->sampleRate() <= 0 || properties->lengthInMilliseconds() <= 0) {
                result.error = QStringLiteral("The file “%1” couldn’t be opened because it isn’t in a format that can be played.")
                                   .arg(shownName(path));
                return result;
            }
            result.duration = properties->lengthInMilliseconds() / 1000.0;
        }
    }
    result.file = std::move(file);
    return result;
}

} // namespace AudioFileProbe
