#pragma once

#include "model/ViewPath.h"

#include <QList>
#include <QObject>
#include <QVariantList>

// The path of one navigation stack: one screen per value, the last on top. The same
// value may stand more than once. Subscribers hear of a change before it is made
// (aboutToChange) and after (changed).
class NavigationPath : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QVariantList values READ variantValues NOTIFY changed)

public:
    explicit NavigationPath(QObject *parent = nullptr);

    const QList<ViewPath> &values() const { return m_values; }
    int count() const { return int(m_values.size()); }
    Q_INVOKABLE ViewPath at(int index) const { return m_values.value(index); }
    QVariantList variantValues() const;

    Q_INVOKABLE void append(const ViewPath &value);
    // The stack's own back navigation: keeps the first `length` values.
    Q_INVOKABLE void truncate(int length);
    Q_INVOKABLE void removeLast();
    // How many leading values of `shown` (ViewPath values) equal this path's: lets a
    // stack keep the screens that did not change.
    Q_INVOKABLE int commonPrefixLength(const QVariantList &shown) const;

Q_SIGNALS:
    void aboutToChange();
    void changed();

private:
    QList<ViewPath> m_values;
};
