#include "app/ui/AccessibilityCover.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>
#include <algorithm>

namespace {

// The nearest accessible items of each branch below `item`, as Qt Quick counts an
// item's accessible children.
void collectAccessible(QQuickItem *item, QList<QQuickItem *> &found)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QAccessible::queryAccessibleInterface(child))
            found.append(child);
        else
            collectAccessible(child, found);
    }
}

class CoverInterface : public QAccessibleObject
{
public:
    explicit CoverInterface(AccessibilityCover *cover) : QAccessibleObject(cover) {}

    QWindow *window() const override { return cover()->window(); }

    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = cover()->window();
        QQuickItem *content = window ? window->contentItem() : nullptr;
        for (QQuickItem *item = cover()->parentItem(); item && item != content; item = item->parentItem()) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item))
                return iface;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    int childCount() const override { return int(items().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QQuickItem *> list = items();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(items().indexOf(qobject_cast<QQuickItem *>(child->object())));
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        QList<QQuickItem *> list = items();
        // Topmost first.
        std::stable_sort(list.begin(), list.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() > b->z(); });
        for (QQuickItem *item : std::as_const(list)) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
            if (!iface)
                continue;
            if (QAccessibleInterface *inner = iface->childAt(x, y))
                return inner;
            if (!iface->state().invisible && iface->rect().contains(x, y))
                return iface;
        }
        return nullptr;
    }

    QString text(QAccessible::Text) const override { return {}; }

    QRect rect() const override
    {
        const AccessibilityCover *item = cover();
        if (!item->window() || !item->isVisible())
            return {};
        const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
        return QRect(topLeft.toPoint(), QSize(int(item->width()), int(item->height())));
    }

    QAccessible::Role role() const override { return QAccessible::Pane; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const AccessibilityCover *item = cover();
        if (item->covered() || !item->isVisible() || !item->window() || !item->window()->isVisible())
            state.invisible = true;
        return state;
    }

private:
    AccessibilityCover *cover() const { return static_cast<AccessibilityCover *>(object()); }

    QList<QQuickItem *> items() const
    {
        QList<QQuickItem *> found;
        if (!cover()->covered())
            collectAccessible(cover(), found);
        return found;
    }
};

QAccessibleInterface *coverFactory(const QString &, QObject *object)
{
    if (auto *cover = qobject_cast<AccessibilityCover *>(object))
        return new CoverInterface(cover);
    return nullptr;
}

} // namespace

AccessibilityCover::AccessibilityCover(QQuickItem *parent) : QQuickItem(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(coverFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void AccessibilityCover::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    Q_EMIT coveredChanged();
    QAccessibleEvent event(this, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}
