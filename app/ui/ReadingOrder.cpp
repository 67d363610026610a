#include "app/ui/ReadingOrder.h"

#include <QAccessible>
#include <algorithm>

ReadingOrder::ReadingOrder(QObject *parent) : QObject(parent) {}

void ReadingOrder::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target) {
        connect(m_target, &QQuickItem::childrenChanged, this, &ReadingOrder::followChildren);
        followChildren();
    }
    Q_EMIT targetChanged();
}

void ReadingOrder::followChildren()
{
    if (!m_target)
        return;
    const QList<QQuickItem *> children = m_target->childItems();
    for (QQuickItem *child : children) {
        connect(child, &QQuickItem::yChanged, this, &ReadingOrder::schedule, Qt::UniqueConnection);
        connect(child, &QQuickItem::xChanged, this, &ReadingOrder::schedule, Qt::UniqueConnection);
    }
    schedule();
}

void ReadingOrder::schedule()
{
    // A layout moves many rows at once: one pass after it.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_pending = false;
        if (!m_target || !restack(m_target) || !QAccessible::isActive())
            return;
        // The rows are children of the nearest item a screen reader knows.
        for (QQuickItem *item = m_target; item; item = item->parentItem()) {
            if (QAccessible::queryAccessibleInterface(item)) {
                QAccessibleEvent event(item, QAccessible::ObjectReorder);
                QAccessible::updateAccessibility(&event);
                return;
            }
        }
    }, Qt::QueuedConnection);
}

bool ReadingOrder::restack(QQuickItem *parent)
{
    const QList<QQuickItem *> children = parent->childItems();
    QList<QQuickItem *> drawn = children;
    std::stable_sort(drawn.begin(), drawn.end(), [](const QQuickItem *a, const QQuickItem *b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return a->x() < b->x();
    });
    if (drawn == children)
        return false;
    for (qsizetype i = 1; i < drawn.size(); ++i)
        drawn[i]->stackAfter(drawn[i - 1]);
    return true;
}
