#pragma once

#include <QObject>

// The signals of every Navigator, whatever its tab and destination types (a class
// template cannot carry signals itself). objectWillChange comes before each change of
// a published property, the property's own signal after it.
class NavigatorBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void objectWillChange();
    void selectedTabChanged();
    void previouslySelectedTabChanged();
    void tabPathsChanged();
};
