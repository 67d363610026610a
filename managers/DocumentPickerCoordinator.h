#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// The logic behind the document picker: what the dialog offers for the allowed content
// types, and what a pick hands on (the first picked item's local path; nothing for an
// empty pick or a cancel). The content types are fixed when the picker is made.
class DocumentPickerCoordinator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList allowedUTIs READ allowedUTIs WRITE setAllowedUTIs NOTIFY allowedUTIsChanged)
    Q_PROPERTY(bool picksFolder READ picksFolder NOTIFY allowedUTIsChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY allowedUTIsChanged)
    // Opens at the Pictures folder (the photo library's stand-in) rather than at home.
    Q_PROPERTY(bool startsAtPictures READ startsAtPictures WRITE setStartsAtPictures NOTIFY startsAtPicturesChanged)

public:
    explicit DocumentPickerCoordinator(QObject *parent = nullptr);

    // "public.folder", "public.audio", "public.image".
    QStringList allowedUTIs() const { return m_allowedUTIs; }
    void setAllowedUTIs(const QStringList &types);
    bool picksFolder() const;
    QStringList nameFilters() const;

    bool startsAtPictures() const { return m_startsAtPictures; }
    void setStartsAtPictures(bool value);
    // Where the dialog opens: the home folder, or the Pictures folder, made when it is
    // missing (as saving a picture makes it); home when it cannot be made.
    Q_INVOKABLE QUrl startFolder() const;

    // Called with what the dialog returned; emits documentPicked for the first item.
    Q_INVOKABLE void didPickDocuments(const QList<QUrl> &urls);
    // The picker was shown: the content types can no longer change.
    Q_INVOKABLE void freeze() { m_frozen = true; }

Q_SIGNALS:
    void allowedUTIsChanged();
    void startsAtPicturesChanged();
    void documentPicked(const QString &path);

private:
    QStringList m_allowedUTIs;
    bool m_frozen = false;
    bool m_startsAtPictures = false;
};
