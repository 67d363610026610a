#pragma once

#include <QObject>

// Whether the on-screen keyboard is showing; the root view hides the now-playing bar
// and its backdrop while it is.
class NowPlayingBarManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isKeyboardShowing READ isKeyboardShowing WRITE setKeyboardShowing NOTIFY isKeyboardShowingChanged)

public:
    explicit NowPlayingBarManager(QObject *parent = nullptr);

    bool isKeyboardShowing() const { return m_isKeyboardShowing; }
    void setKeyboardShowing(bool showing);

Q_SIGNALS:
    void isKeyboardShowingChanged();

private:
    bool m_isKeyboardShowing = false;
};
