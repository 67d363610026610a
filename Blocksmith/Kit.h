#pragma once

#include "Blocksmith/AppIcon.h"
#include "Blocksmith/BundleObject.h"
#include "Blocksmith/License.h"

#include <QColor>
#include <QMatrix4x4>
#include <QRectF>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// What the kit's views need from outside themselves: the two bundles, the
// application's accent colour and assets, the system symbols, and a few facts of the
// device.
class Kit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(BundleObject *mainBundle READ mainBundle CONSTANT)
    // The kit's own bundle; looked up when first read.
    Q_PROPERTY(BundleObject *moduleBundle READ moduleBundle CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
    Q_PROPERTY(QString fixedFontFamily READ fixedFontFamily CONSTANT)

public:
    static constexpr char fallbackAccentColor[] = "#007aff";
    // The shorter side, in logical pixels, from which a screen counts as a tablet's.
    static constexpr qreal tabletShortSide = 600;

    // Made once per QML engine; installs the symbol image provider on that engine.
    static Kit *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    BundleObject *mainBundle() { return &m_main; }
    BundleObject *moduleBundle() { return &m_module; }
    QColor accentColor() const;
    QString fixedFontFamily() const;

    // `key` in the main bundle, "%1", "%2", ... replaced by `arguments` in order.
    Q_INVOKABLE QString localizedString(const QString &key, const QVariantList &arguments = {}) const;
    // The application's asset of that name when its catalogue has one, otherwise the
    // system symbol of that name; drawn in `tint` as a button label's icon is (the
    // assets are single-colour glyphs); "" when there is neither.
    Q_INVOKABLE QString iconSource(const QString &name, const QColor &tint) const;
    // The system symbol of that name drawn in `tint` (invalid: its own colours).
    Q_INVOKABLE QString symbolSource(const QString &name, const QColor &tint = QColor()) const;

    // imageName undefined or null: no image name.
    Q_INVOKABLE AppIcon appIcon(const QString &name, const QVariant &imageName = QVariant()) const;
    Q_INVOKABLE License license(const QString &libraryName, const QString &text) const;

    // The transform of a part morphing from `from` to `to` (scene rectangles).
    Q_INVOKABLE static QMatrix4x4 morphTransform(const QRectF &from, const QRectF &to, qreal progress, bool uniformScale);

    // The tablet idiom, told from the screen's size.
    Q_INVOKABLE static bool isTabletScreen(qreal width, qreal height);

private:
    // Through create() only, so every engine that uses the kit has its image provider.
    explicit Kit(QQmlEngine *engine);

    BundleObject m_main;
    BundleObject m_module;
};
