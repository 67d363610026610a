#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

class SystemFilePick;

// The logic behind the document picker: what the picker offers for the allowed content
// types, and what a pick hands on (the first picked item's local path; nothing for an
// empty pick or a cancel). The content types are fixed when the picker is shown.
// present() asks the desktop's own picker first; where the session has none, the
// caller is told to show the app's own (ownPickerNeeded).
class DocumentPickerCoordinator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList allowedUTIs READ allowedUTIs WRITE setAllowedUTIs NOTIFY allowedUTIsChanged)
    Q_PROPERTY(bool picksFolder READ picksFolder NOTIFY allowedUTIsChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY allowedUTIsChanged)
    // The file name extensions offered, in lower case; empty when only folders are.
    Q_PROPERTY(QStringList extensions READ extensions NOTIFY allowedUTIsChanged)
    // Opens at the Pictures folder (the photo library's stand-in) rather than at home.
    Q_PROPERTY(bool startsAtPictures READ startsAtPictures WRITE setStartsAtPictures NOTIFY startsAtPicturesChanged)

public:
    explicit DocumentPickerCoordinator(QObject *parent = nullptr);
    ~DocumentPickerCoordinator() override;

    // "public.folder", "public.audio", "public.image".
    QStringList allowedUTIs() const { return m_allowedUTIs; }
    void setAllowedUTIs(const QStringList &types);
    bool picksFolder() const;
    QStringList nameFilters() const;
    QStringList extensions() const;

    bool startsAtPictures() const { return m_startsAtPictures; }
    void setStartsAtPictures(bool value);
    // Where the dialog opens: the home folder, or the Pictures folder, made when it is
    // missing (as saving a picture makes it); home when it cannot be made.
    Q_INVOKABLE QUrl startFolder() const;
    Q_INVOKABLE QString startFolderPath() const;

    // Called with what the dialog returned; emits documentPicked for the first item.
    Q_INVOKABLE void didPickDocuments(const QList<QUrl> &urls);
    // Called with the plain path the app's own picker chose.
    Q_INVOKABLE void didPickPath(const QString &path);
    // The picker was shown: the content types can no longer change.
    Q_INVOKABLE void freeze() { m_frozen = true; }

    // Shows the desktop's picker, titled `title`, its accept button `acceptLabel`. A
    // pick there comes as documentPicked, then systemPickerClosed; a cancel as
    // systemPickerClosed alone; without a desktop picker, ownPickerNeeded follows.
    // A picker still open is left as it is.
    Q_INVOKABLE void present(const QString &title, const QString &acceptLabel);

Q_SIGNALS:
    void allowedUTIsChanged();
    void startsAtPicturesChanged();
    void documentPicked(const QString &path);
    void systemPickerClosed();
    void ownPickerNeeded();

private:
    std::unique_ptr<SystemFilePick> m_systemPick;
    QStringList m_allowedUTIs;
    bool m_frozen = false;
    bool m_startsAtPictures = false;
};
