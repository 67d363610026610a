#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

// Keeps the children of `target` in the order they are drawn, top to bottom and then
// left to right, so that a screen reader (and the Tab key) meets them in that order. A
// list view places its rows by position only: a row made later (after a move, an
// insert, or scrolling back) would otherwise be read after rows drawn below it.
class ReadingOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit ReadingOrder(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    // Puts the children of `parent` in drawn order now; true when any moved.
    static bool restack(QQuickItem *parent);

Q_SIGNALS:
    void targetChanged();

private:
    void followChildren();
    void schedule();

    QPointer<QQuickItem> m_target;
    bool m_pending = false;
};
