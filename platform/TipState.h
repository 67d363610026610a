#pragma once

#include <QObject>
#include <QString>

// One tip of the tips facility: its texts and symbol, and whether it should show. It
// shows once the facility is configured, until the user closes it; closed, it stays
// closed (kept in the user's settings).
class TipState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString image READ image CONSTANT)
    Q_PROPERTY(bool shouldDisplay READ shouldDisplay NOTIFY shouldDisplayChanged)

public:
    // The keys of the title and message, the symbol's name.
    TipState(const char *id, const char *titleKey, const char *messageKey, const char *image, QObject *parent);

    QString id() const { return QLatin1String(m_id); }
    QString title() const;
    QString message() const;
    QString image() const { return QLatin1String(m_image); }
    bool shouldDisplay() const;

    // The user closed the tip.
    Q_INVOKABLE void invalidate();

Q_SIGNALS:
    void shouldDisplayChanged();

private:
    const char *m_id;
    const char *m_titleKey;
    const char *m_messageKey;
    const char *m_image;
};
