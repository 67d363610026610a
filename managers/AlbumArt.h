#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

// The artwork of the file being played: the encoded bytes of its embedded picture,
// or of the "Album.Generic" asset when it has none (assetName tells which).
struct AlbumArt
{
    Q_GADGET
    Q_PROPERTY(QByteArray data MEMBER data)
    Q_PROPERTY(QString assetName MEMBER assetName)

public:
    QByteArray data;
    QString assetName; // "" for an embedded picture

    bool isGeneric() const { return !assetName.isEmpty(); }
    static AlbumArt generic();
};
Q_DECLARE_METATYPE(AlbumArt)
