#pragma once

#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

// QML's way to the picture URLs of platform/ImageSource.h; installs the picture
// provider into the engine that first asks for it.
class ImageSources : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    static ImageSources *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE static QString file(const QString &path);
    Q_INVOKABLE static QString artwork(const QString &path);
    // Bytes held in PictureMemory under `key`; "" for no key.
    Q_INVOKABLE static QString memory(const QString &key);
};
