/*
 * Helpers for UI tests that read a window's accessibility tree the way a screen reader does, press
 * nodes through their press action, load the app window at phone size, find the root view, and
 * look up localised strings. Both tree walks go depth first from the window's interface and stop
 * below depth 80.
 */
#include "accessibility_helpers.h"

#include "app/ui/SonvaleApp.h"
#include "platform/Bundle.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Appends each visible node in pre-order. An invisible node is left out, but its children are
// still visited.
void collectShowing(QAccessibleInterface *iface, QList<AccessibleNode> &out, int depth)
{
    if (!iface || !iface->isValid() || depth > 80)
        return;
    const QAccessible::State state = iface->state();
    if (!state.invisible)
        out.append({iface->role(), iface->text(QAccessible::Name), iface->rect(), state});
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i)
        collectShowing(iface->child(i), out, depth + 1);
}

// Unlike collectShowing, an invisible node prunes its whole subtree here. The first match found
// depth first is returned.
QAccessibleInterface *findShowing(QAccessibleInterface *iface, QAccessible::Role role, const QString &name, int depth)
{
    if (!iface || !iface->isValid() || depth > 80 || iface->state().invisible)
        return nullptr;
    if (iface->role() == role && iface->text(QAccessible::Name) == name)
        return iface;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface *found = findShowing(iface->child(i), role, name, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

QList<AccessibleNode> showingNodes(QQuickWindow *window)
{
    QList<AccessibleNode> nodes;
    collectShowing(QAccessible::queryAccessibleInterface(window), nodes, 0);
    return nodes;
}

bool pressNode(QQuickWindow *window, QAccessible::Role role, const QString &name)
{
    QAccessibleInterface *node = findShowing(QAccessible::queryAccessibleInterface(window), role, name, 0);
    QAccessibleActionInterface *actions = node ? node->actionInterface() : nullptr;
    // Gives false when there is no such node, when the node has no action interface, or when it
    // does not offer the press action.
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QQuickItem *rootView(QQuickWindow *window)
{
    auto *item = window->findChild<QQuickItem *>(QStringLiteral("filesStack"));
    // property() returns an invalid QVariant when the item lacks the property, so the loop climbs
    // until it reaches the item that declares it, or reaches null.
    while (item && !item->property("isNowPlayingSheetPresented").isValid())
        item = item->parentItem();
    return item;
}

QQuickWindow *loadPhoneWindow(SonvaleApp &app)
{
    if (!app.load() || app.engine()->rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(app.engine()->rootObjects().first());
    if (!window)
        return nullptr;
    window->resize(430, 932);
    // Being exposed is not enough. The function also waits until the app reports that its first
    // frame has been shown, and gives null if either wait times out.
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&app] { return app.firstFrameShown(); }))
        return nullptr;
    return window;
}

QString localized(const char *key)
{
    return Bundle::main().localizedString(QString::fromLatin1(key));
}
