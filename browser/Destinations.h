#pragma once

#include "model/ViewPath.h"

#include <QObject>
#include <QVariantMap>

// The destination switches of the two navigation stacks: which screen a ViewPath
// value stands for, as the QML file to build (relative to the module's root) and the
// properties it is built with.
class Destinations : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The Files stack: every case but moreAttributions; moreAttributions is an empty page.
    Q_INVOKABLE static QVariantMap filesDestination(const ViewPath &value);
    // The More sheet's stack: the licences screen for moreAttributions, an empty page otherwise.
    Q_INVOKABLE static QVariantMap moreDestination(const ViewPath &value);

    static QVariantMap emptyPage();

    // Whether the application's module holds that QML file (relative to its root):
    // screens load the parts that other work adds only once they exist.
    Q_INVOKABLE static bool hasScreen(const QString &source);
};
