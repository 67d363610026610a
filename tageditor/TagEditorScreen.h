#pragma once

#include "managers/KeyboardFlag.h"
#include "model/ViewPath.h"
#include "tageditor/AvailableTokens.h"
#include "tageditor/TETokensTip.h"
#include "tageditor/TagEditorModel.h"
#include "tageditor/TagFormRows.h"

#include <QObject>
#include <QPointer>
#include <QString>

class NowPlayingBarManager;

// The tag editor screen's state over its TagEditorModel: the title, the form's rows
// and focus, the album-art tile and its two pickers, the save bar and the two
// progress cards, the bar over the keyboard and the now-playing bar's keyboard flag.
//
// What the user types into the year, track, genre and disc fields, and what the
// token button sets, is cleaned by the field's filter; values read from the files are
// shown and saved exactly as read until the user edits that field.
class TagEditorScreen : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ViewPath viewPath READ viewPath WRITE setViewPath NOTIFY viewPathChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewPathChanged)
    Q_PROPERTY(bool isSingleFile READ isSingleFile NOTIFY viewPathChanged)
    Q_PROPERTY(TagEditorModel *editor READ editor CONSTANT)
    Q_PROPERTY(TagFormRows *rows READ rows CONSTANT)
    Q_PROPERTY(AvailableTokens *tokens READ tokens CONSTANT)
    Q_PROPERTY(TETokensTip *tokensTip READ tokensTip CONSTANT)
    Q_PROPERTY(NowPlayingBarManager *nowPlayingBarManager READ nowPlayingBarManager WRITE setNowPlayingBarManager NOTIFY nowPlayingBarManagerChanged)

    // The focused field's FocusedField raw value, -1 for none.
    Q_PROPERTY(int focusedField READ focusedField WRITE setFocusedField NOTIFY focusedFieldChanged)
    Q_PROPERTY(bool showsKeyboardBar READ showsKeyboardBar NOTIFY focusedFieldChanged)
    Q_PROPERTY(bool showsTrackNumberToken READ showsTrackNumberToken NOTIFY focusedFieldChanged)
    Q_PROPERTY(int bottomSpacerHeight READ bottomSpacerHeight NOTIFY bottomSpacerHeightChanged)

    // The tile's picture: the key of the chosen or read album art in PictureMemory, for
    // the image provider (ImageSources.memory); empty without art (the tile shows
    // "Album.Generic").
    Q_PROPERTY(QString albumArtKey READ albumArtKey NOTIFY albumArtSourceChanged)
    Q_PROPERTY(QString albumArtSource READ albumArtSource NOTIFY albumArtSourceChanged)
    Q_PROPERTY(QString selectedPhoto READ selectedPhoto NOTIFY selectedPhotoChanged)
    Q_PROPERTY(bool isSelectingFile READ isSelectingFile NOTIFY isSelectingFileChanged)

    Q_PROPERTY(bool showsReadingCard READ showsReadingCard NOTIFY cardsChanged)
    Q_PROPERTY(bool showsSavingCard READ showsSavingCard NOTIFY cardsChanged)
    Q_PROPERTY(bool isSaving READ showsSavingCard NOTIFY cardsChanged)
    // "notSaved", "saving", "saved", or "failed": saved, but some files were not written.
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY saveLabelChanged)
    // The names of the files the last save did not write, as one sentence; empty when
    // every file was written or once dismissed.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY failureMessageChanged)

public:
    static constexpr int kBottomSpacerHeight = 56;

    explicit TagEditorScreen(QObject *parent = nullptr);
    ~TagEditorScreen() override;

    const ViewPath &viewPath() const { return m_viewPath; }
    void setViewPath(const ViewPath &viewPath);
    QString title() const;
    bool isSingleFile() const { return m_editor.files().size() == 1; }
    TagEditorModel *editor() { return &m_editor; }
    TagFormRows *rows() { return &m_rows; }
    AvailableTokens *tokens() { return &m_tokens; }
    TETokensTip *tokensTip() { return &m_tokensTip; }
    NowPlayingBarManager *nowPlayingBarManager() const { return m_keyboard.manager(); }
    void setNowPlayingBarManager(NowPlayingBarManager *manager);

    int focusedField() const { return m_focusedField; }
    void setFocusedField(int field);
    bool showsKeyboardBar() const { return m_focusedField >= 0; }
    bool showsTrackNumberToken() const { return m_focusedField == rawValue(FocusedField::trackNumber); }
    int bottomSpacerHeight() const;

    const QString &albumArtKey() const { return m_artKey; }
    QString albumArtSource() const;
    const QString &selectedPhoto() const { return m_selectedPhoto; }
    bool isSelectingFile() const { return m_isSelectingFile; }

    bool showsReadingCard() const { return !m_editor.isInitialLoadCompleted(); }
    bool showsSavingCard() const { return m_editor.saveState() == SaveState::saving; }
    QString saveLabel() const;
    const QString &failureMessage() const { return m_failureMessage; }

    // The screen came into view: reads the files' tags the first time.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void save();
    // The user changed a field's text (FocusedField raw value): stored as a value,
    // also when empty, through the field's filter.
    Q_INVOKABLE void editField(int field, const QString &text);
    // Return in a field: focus moves to the next field; the last one keeps it.
    Q_INVOKABLE void focusNextField();
    Q_INVOKABLE void insertTrackNumberToken();
    Q_INVOKABLE void dismissKeyboard();
    Q_INVOKABLE void keyboardWillShow();
    Q_INVOKABLE void keyboardWillHide();
    // The screen left the stack or went under another: a keyboard flag it set is cleared.
    Q_INVOKABLE void screenDisappeared();

    Q_INVOKABLE void showFilePicker();
    // The image-file picker went away, after a pick or a cancel.
    Q_INVOKABLE void filePickerClosed();
    Q_INVOKABLE void albumArtFilePicked(const QString &path);
    // A picture chosen from Pictures.
    Q_INVOKABLE void photoPicked(const QString &path);
    Q_INVOKABLE void dismissFailure();

Q_SIGNALS:
    void viewPathChanged();
    void nowPlayingBarManagerChanged();
    void focusedFieldChanged();
    void bottomSpacerHeightChanged();
    void albumArtSourceChanged();
    void selectedPhotoChanged();
    void isSelectingFileChanged();
    void cardsChanged();
    void saveLabelChanged();
    void failureMessageChanged();

private:
    enum class Unreadable { keep, clear };
    void loadPicture(const QString &path, Unreadable unreadable);
    void refreshAlbumArt();
    void saveStateChanged();

    ViewPath m_viewPath;
    TagEditorModel m_editor;
    TagFormRows m_rows;
    AvailableTokens m_tokens;
    TETokensTip m_tokensTip;
    KeyboardFlag m_keyboard;
    int m_focusedField = -1;
    QString m_selectedPhoto;
    bool m_isSelectingFile = false;
    // The newest picture choice; a read that ends after a newer choice is dropped.
    quint64 m_pictureToken = 0;
    QByteArray m_shownArt;
    QString m_artKey;
    QString m_failureMessage;
};
