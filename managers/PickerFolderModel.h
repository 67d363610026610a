#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of the app's own picker: one folder's sub-folders and the files that may
// be picked there (by extension, in any letter case), folders first, then by name as
// people sort them. Hidden items and anything that is neither a file nor a folder
// are left out; a link counts as what it points to. Folders are read on a worker
// thread; a folder opened while another is still being read replaces it.
class PickerFolderModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    // The folder's and its parent's names, fit to show ("/" for the root).
    Q_PROPERTY(QString folderName READ folderName NOTIFY folderChanged)
    Q_PROPERTY(QString parentName READ parentName NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    // Only folders are listed (a folder picker).
    Q_PROPERTY(bool foldersOnly READ foldersOnly WRITE setFoldersOnly NOTIFY filterChanged)
    // The file name extensions listed, in lower case.
    Q_PROPERTY(QStringList extensions READ extensions WRITE setExtensions NOTIFY filterChanged)
    // True from opening a folder until its rows are in.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The folder shown could not be read (it is gone, or not ours to read).
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY loadingChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, PathRole, IsFolderRole };

    struct Entry {
        QString name; // as the system has it (bytes kept, see PosixFiles)
        bool isFolder = false;
    };

    explicit PickerFolderModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString folder() const { return m_folder; }
    QString folderName() const;
    QString parentName() const;
    bool canGoUp() const;
    bool foldersOnly() const { return m_foldersOnly; }
    void setFoldersOnly(bool value);
    QStringList extensions() const { return m_extensions; }
    void setExtensions(const QStringList &extensions);
    bool loading() const { return m_loading; }
    bool unreadable() const { return m_unreadable; }

    // Shows the folder at that plain path (its rows come a moment later).
    Q_INVOKABLE void open(const QString &folder);
    Q_INVOKABLE void goUp();
    Q_INVOKABLE QString pathAt(int row) const;
    Q_INVOKABLE bool isFolderAt(int row) const;

    // The rows of the folder for this filter, as the worker makes them; false when
    // the folder cannot be read.
    static bool list(const QString &folder, bool foldersOnly, const QStringList &extensions, QList<Entry> *entries);

Q_SIGNALS:
    void folderChanged();
    void filterChanged();
    void loadingChanged();

private:
    void reload();
    void apply(quint64 generation, bool readable, const QList<Entry> &entries);

    QString m_folder;
    bool m_foldersOnly = false;
    QStringList m_extensions;
    QList<Entry> m_entries;
    bool m_loading = false;
    bool m_unreadable = false;
    quint64 m_generation = 0;
};
