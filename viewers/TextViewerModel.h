#pragma once

#include "managers/KeyboardFlag.h"
#include "model/FSFile.h"
#include "model/ViewPath.h"
#include "viewers/TextChunksModel.h"
#include "viewers/TextSelection.h"

#include <QObject>
#include <QString>

class NowPlayingBarManager;

// The text viewer's state: the file's decoded text, read off the interface thread each
// time the screen appears, and the now-playing bar's keyboard flag, which this screen
// sets while the keyboard is up over it and clears again when it goes, even when it
// goes with the keyboard still up.
class TextViewerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ViewPath viewPath READ viewPath WRITE setViewPath NOTIFY viewPathChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewPathChanged)
    // The text, for the view: in pieces of whole lines.
    Q_PROPERTY(TextChunksModel *chunks READ chunks CONSTANT)
    // One selection over the whole text, across the pieces.
    Q_PROPERTY(TextSelection *selection READ selection CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(NowPlayingBarManager *nowPlayingBarManager READ nowPlayingBarManager WRITE setNowPlayingBarManager NOTIFY nowPlayingBarManagerChanged)
    // The clear room kept along the bottom for the now-playing bar; none while the keyboard is up.
    Q_PROPERTY(int bottomInset READ bottomInset NOTIFY bottomInsetChanged)

public:
    explicit TextViewerModel(QObject *parent = nullptr);
    ~TextViewerModel() override;

    static constexpr int kBottomInset = 56;

    const ViewPath &viewPath() const { return m_viewPath; }
    void setViewPath(const ViewPath &viewPath);
    const FSFile &file() const { return m_file; }
    QString title() const;
    const QString &text() const { return m_chunks.text(); }
    TextChunksModel *chunks() { return &m_chunks; }
    TextSelection *selection() { return &m_selection; }
    bool isLoading() const { return m_loadToken != m_appliedToken; }
    NowPlayingBarManager *nowPlayingBarManager() const { return m_keyboard.manager(); }
    void setNowPlayingBarManager(NowPlayingBarManager *manager);
    int bottomInset() const;

    // Reads and decodes the file on a worker; the text is replaced when that succeeds
    // (a later load wins over an earlier one) and kept when it fails, whose one line
    // is printed then.
    Q_INVOKABLE void loadText();
    Q_INVOKABLE void keyboardWillShow();
    Q_INVOKABLE void keyboardWillHide();
    // The screen left the stack or went under another: a flag it set is cleared.
    Q_INVOKABLE void screenDisappeared();

Q_SIGNALS:
    void viewPathChanged();
    void textChanged();
    void isLoadingChanged();
    void nowPlayingBarManagerChanged();
    void bottomInsetChanged();

private:

    ViewPath m_viewPath;
    FSFile m_file;
    TextChunksModel m_chunks;
    TextSelection m_selection{&m_chunks};
    KeyboardFlag m_keyboard;
    quint64 m_loadToken = 0;
    quint64 m_appliedToken = 0;
};
