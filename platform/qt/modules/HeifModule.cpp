// The HEIC and HEIF decoder, in a module of its own: libheif brings its codecs
// (x265, aom, dav1d, de265) with it.
#include "platform/qt/modules/ModuleApi.h"

#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace {

struct ContextDeleter {
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image *i) const { heif_image_release(i); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

// The data must outlive the context (it is read in place).
Context open(const QByteArray &data)
{
    Context context(heif_context_alloc());
    if (!context)
        return {};
    if (heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr).code
        != heif_error_Ok)
        return {};
    return context;
}

Handle primary(heif_context *context)
{
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok)
        return {};
    return Handle(handle);
}

QSize sizeOf(const heif_image_handle *handle)
{
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

// The smallest embedded thumbnail that still covers `minimum`, if any.
Handle thumbnailFor(heif_image_handle *image, const QSize &minimum)
{
    if (minimum.isEmpty())
        return {};
    const int count = heif_image_handle_get_number_of_thumbnails(image);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(image, ids.data(), count);
    Handle best;
    for (const heif_item_id id : ids) {
        heif_image_handle *thumb = nullptr;
        if (heif_image_handle_get_thumbnail(image, id, &thumb).code != heif_error_Ok)
            continue;
        Handle candidate(thumb);
        const QSize s = sizeOf(thumb);
        if (s.width() < minimum.width() && s.height() < minimum.height())
            continue;
        if (!best || s.width() * qint64(s.height()) < sizeOf(best.get()).width() * qint64(sizeOf(best.get()).height()))
            best = std::move(candidate);
    }
    return best;
}

QSize size(const QByteArray &data)
{
    const Context context = open(data);
    if (!context)
        return {};
    const Handle handle = primary(context.get());
    return handle ? sizeOf(handle.get()) : QSize();
}

QImage decode(const QByteArray &data, const QSize &minimum, qint64 maximumBytes)
{
    const Context context = open(data);
    if (!context)
        return {};
    Handle handle = primary(context.get());
    if (!handle)
        return {};
    if (Handle thumb = thumbnailFor(handle.get(), minimum))
        handle = std::move(thumb);
    const QSize s = sizeOf(handle.get());
    if (s.isEmpty() || qint64(s.width()) * s.height() * 4 > maximumBytes)
        return {};

    heif_image *decoded = nullptr;
    if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0)
        return {};
    // Copied: the plane belongs to libheif's image.
    return QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
}

const HeifModuleApi api{&size, &decode};

} // namespace

extern "C" Q_DECL_EXPORT const HeifModuleApi *sonvale_heif_api()
{
    return &api;
}
