#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The asset catalogue for QML: image and symbol names to their files, named colours.
// One per engine.
class AssetsBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)

public:
    using QObject::QObject;

    Q_INVOKABLE QString url(const QString &name) const;
    Q_INVOKABLE bool hasImage(const QString &name) const;
    Q_INVOKABLE QColor color(const QString &name) const;
    QColor accentColor() const { return color(QStringLiteral("AccentColor")); }
};
