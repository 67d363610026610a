#pragma once

#include <QObject>
#include <QString>

// The tip over the queue's header: how to reorder and remove entries. It shows once
// the tips facility is configured, until the user closes it; closed, it stays closed
// (kept in the user's settings).
class NPQueueTip : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString image READ image CONSTANT)
    Q_PROPERTY(bool shouldDisplay READ shouldDisplay NOTIFY shouldDisplayChanged)

public:
    static constexpr char kId[] = "NPQueueTip";

    using QObject::QObject;

    QString title() const;
    QString message() const;
    QString image() const { return QStringLiteral("text.line.last.and.arrowtriangle.forward"); }
    bool shouldDisplay() const;

    // The user closed the tip.
    Q_INVOKABLE void invalidate();

Q_SIGNALS:
    void shouldDisplayChanged();
};
