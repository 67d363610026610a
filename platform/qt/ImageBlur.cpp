#include "platform/qt/ImageBlur.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ImageBlur {

namespace {

// Three box passes of these widths come close to a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// One box pass over `count` premultiplied pixels `step` apart; outside is transparent.
void boxLine(QRgb *line, int count, int step, int half, std::vector<QRgb> &scratch)
{
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * step];
    const int width = 2 * half + 1;
    int sum[4] = {0, 0, 0, 0};
    const auto add = [&](int index, int sign) {
        if (index < 0 || index >= count)
            return;
        const QRgb p = scratch[index];
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    for (int i = -half; i < half; ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i) {
        add(i + half, 1);
        line[i * step] = qRgba((sum[1] + width / 2) / width, (sum[2] + width / 2) / width,
                               (sum[3] + width / 2) / width, (sum[0] + width / 2) / width);
        add(i - half, -1);
    }
}

} // namespace

QImage blurred(const QImage &image, int radius, double opacity)
{
    if (image.isNull())
        return {};
    radius = std::max(radius, 0);
    const QSize padded = image.size() + QSize(2 * radius, 2 * radius);
    // A blur this wide keeps no detail finer than a few pixels: it is done on a picture
    // up to four times smaller, then scaled back up.
    const int scale = std::clamp(radius / 8, 1, 4);
    QImage work(QSize((padded.width() + scale - 1) / scale, (padded.height() + scale - 1) / scale),
                QImage::Format_ARGB32_Premultiplied);
    work.fill(Qt::transparent);
    {
        QPainter painter(&work);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(double(radius) / scale, double(radius) / scale, double(image.width()) / scale,
                                 double(image.height()) / scale),
                          image);
    }
    if (radius > 0) {
        std::vector<QRgb> scratch;
        auto *pixels = reinterpret_cast<QRgb *>(work.bits());
        const int w = work.width();
        const int h = work.height();
        const int stride = int(work.bytesPerLine() / sizeof(QRgb));
        for (const int boxWidth : boxWidths(radius / 2.0 / scale)) {
            const int half = (boxWidth - 1) / 2;
            for (int y = 0; y < h; ++y)
                boxLine(pixels + y * stride, w, 1, half, scratch);
            for (int x = 0; x < w; ++x)
                boxLine(pixels + x, h, stride, half, scratch);
        }
    }
    if (opacity < 1.0) {
        const int factor = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
        for (int y = 0; y < work.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(work.scanLine(y));
            for (int x = 0; x < work.width(); ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(qRed(p) * factor >> 8, qGreen(p) * factor >> 8, qBlue(p) * factor >> 8,
                                qAlpha(p) * factor >> 8);
            }
        }
    }
    return scale == 1 ? work : work.scaled(padded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ImageBlur
