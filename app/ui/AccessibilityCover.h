#pragma once

#include <QQuickItem>

// Holds screens that something modal (a sheet) can stand in front of. While `covered`
// is true, a screen reader meets this item as one hidden node without children, so it
// cannot wander into what lies behind; drawing and input are left as they are. This
// Qt has no way to take a whole branch out of the accessibility tree (ignoring an item
// only lifts its children up a level), so the item answers for its branch itself.
// Give it an accessible role in QML: Qt Quick counts only such items in the tree.
class AccessibilityCover : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)

public:
    explicit AccessibilityCover(QQuickItem *parent = nullptr);

    bool covered() const { return m_covered; }
    void setCovered(bool covered);

Q_SIGNALS:
    void coveredChanged();

private:
    bool m_covered = false;
};
