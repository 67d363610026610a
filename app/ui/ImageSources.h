#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// QML's way to the picture URLs of platform/ImageSource.h; installs the picture
// provider into the engine that first asks for it. One per engine, made by create().
class ImageSources : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ImageSources *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE static QString file(const QString &path);
    Q_INVOKABLE static QString artwork(const QString &path);
    // The artwork of `path` ("" for the generic album) fitted in its box, its corners
    // rounded by `radius` pixels of the box.
    Q_INVOKABLE static QString roundedArtwork(const QString &path, int radius);
    // The picture of an artwork URL ("" for the generic album) fitted in its box, its
    // corners rounded so; the URL carries the file's version, so a binding to it follows
    // a tag save.
    Q_INVOKABLE static QString roundedFit(const QString &url, int radius);
    // A file's or artwork's picture cut to its box's shape, corners rounded so.
    Q_INVOKABLE static QString roundedCrop(const QString &url, int radius);
    // The artwork of `path` ("" for the generic album) blurred by `radius` pixels, faded.
    Q_INVOKABLE static QString backdrop(const QString &path, int radius);
    // The same for the file of an artwork URL ("" for the generic album).
    Q_INVOKABLE static QString backdropOf(const QString &artworkUrl, int radius);
    // Bytes held in PictureMemory under `key`; "" for no key.
    Q_INVOKABLE static QString memory(const QString &key);

private:
    ImageSources() = default;
};
