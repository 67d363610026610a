#include "platform/qt/HeifImage.h"

#include "platform/qt/OptionalModule.h"
#include "platform/qt/modules/ModuleApi.h"

#include <QtEndian>
#include <algorithm>
#include <array>

namespace HeifImage {

namespace {

const HeifModuleApi *module()
{
    static const HeifModuleApi *const api = [] {
        const auto entry = reinterpret_cast<HeifModuleEntry>(OptionalModule::resolve(kHeifModule, kHeifModuleEntry));
        return entry ? entry() : nullptr;
    }();
    return api;
}

} // namespace

bool isHeif(const QByteArray &head)
{
    // An ISO media file whose major brand is one of HEIF's still-picture or sequence
    // brands (HEVC or AV1): read here, so that telling a picture's kind never loads
    // the decoder.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    if (qFromBigEndian<quint32>(head.constData()) < 12)
        return false;
    static constexpr std::array<const char *, 10> brands{"heic", "heix", "hevc", "hevx", "heim",
                                                         "heis", "hevm", "hevs", "avif", "avis"};
    const QByteArray brand = head.mid(8, 4);
    return std::any_of(brands.begin(), brands.end(), [&brand](const char *b) { return brand == b; });
}

QSize size(const QByteArray &data)
{
    const HeifModuleApi *api = module();
    return api ? api->size(data) : QSize();
}

QImage decode(const QByteArray &data, const QSize &minimum, qint64 maximumBytes)
{
    const HeifModuleApi *api = module();
    return api ? api->decode(data, minimum, maximumBytes) : QImage();
}

} // namespace HeifImage
