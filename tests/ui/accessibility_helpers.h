#pragma once

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QString>

class QQuickItem;
class QQuickWindow;
class SonvaleApp;

// One node of the accessibility tree as a screen reader meets it.
struct AccessibleNode
{
    QAccessible::Role role;
    QString name;
    QRect rect; // on the screen
    QAccessible::State state = {};
};

// What a screen reader can reach from the window: every node the tree leads to that
// is not hidden, as the desktop's accessibility bus would show it.
QList<AccessibleNode> showingNodes(QQuickWindow *window);

// Presses the first showing node of that role and name as a screen reader does (its
// press action); false when there is none.
bool pressNode(QQuickWindow *window, QAccessible::Role role, const QString &name);

// The root view of the app's window: the item above the Files stack that presents the
// now-playing sheet; null when there is none.
QQuickItem *rootView(QQuickWindow *window);

// Loads the app's window at a phone's size and waits for its first frame; null when
// it did not come.
QQuickWindow *loadPhoneWindow(SonvaleApp &app);

// The English text of a localisation key, as a control shows it.
QString localized(const char *key);
