#include "platform/EmbeddedArtwork.h"

namespace EmbeddedArtwork {

std::optional<QByteArray> firstImage(const QString &path, QString *error)
{
    Q_UNUSED(path);
    Q_UNUSED(error);
    return std::nullopt;
}

} // namespace EmbeddedArtwork
