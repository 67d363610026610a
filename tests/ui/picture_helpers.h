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
// A PNG of one colour.
QByteArray solidPng(int width, int height, const QColor &colour = Qt::darkCyan);
