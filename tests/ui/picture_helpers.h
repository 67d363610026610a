#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class PictureProvider;

// The picture the provider's response for an "image://sonvale/..." URL delivers, as an
// Image item would get it; null when it delivers none.
QImage fetchPicture(PictureProvider &provider, const QString &url, const QSize &size);
// A picture of one colour, in the given format ("PNG", "BMP", ...).
QByteArray solidPicture(int width, int height, const QColor &colour, const char *format);
inline QByteArray solidPng(int width, int height, const QColor &colour = Qt::darkCyan)
{
    return solidPicture(width, height, colour, "PNG");
}
