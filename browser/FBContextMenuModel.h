#pragma once

#include "model/FilesystemObject.h"

#include <QAbstractListModel>
#include <QPointer>
#include <optional>

class FolderScreen;
class MediaPlayerManager;

// The menu of one row of a folder screen: the entries that fit the item, worked out
// from the item and the disk each time the menu is built (a folder's entries depend
// on whether it, or a folder below it, holds audio files; links are not followed),
// and what each entry does. Playing and the tag editor act at once; Rename, Delete
// and Extract hand over to the screen.
class FBContextMenuModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("browser/FolderScreen.h")
    Q_PROPERTY(FolderScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Action {
        Divider,
        Play,
        PlayNext,
        PlayLast,
        SaveToPhotos,
        Extract,
        EditTag,
        RenameFile,
        RenameDirectory,
        PlayFolder,
        PlayFolderRecursive,
        Delete,
    };
    Q_ENUM(Action)

    struct Entry {
        Action action;
        QString key;    // localisation key of the label; "" for a divider
        QString symbol; // symbol name of the icon
        bool operator==(const Entry &other) const = default;
    };

    enum Role {
        TitleRole = Qt::UserRole + 1, // the localised label
        KeyRole,
        SymbolRole,
        ActionRole,
        IsDividerRole,
        IsDestructiveRole,
    };

    using QAbstractListModel::QAbstractListModel;

    FolderScreen *screen() const { return m_screen; }
    void setScreen(FolderScreen *screen);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Builds the menu for the item of the screen's row (empty for a row not there).
    Q_INVOKABLE void build(int row);
    void build(const FilesystemObject &item);
    const QList<Entry> &entries() const { return m_entries; }
    // One entry by its roles' names, for the menu that shows it.
    Q_INVOKABLE QVariantMap at(int index) const;
    // Does what the entry at `index` stands for, with the item as it was when built.
    Q_INVOKABLE void trigger(int index);

    // The entries for an item, in menu order.
    static QList<Entry> entriesFor(const FilesystemObject &item);
    // Whether the listing holds an audio file itself, and whether a folder anywhere
    // below it does.
    static bool containsAudio(const Listing &listing);
    static bool subfoldersContainAudio(const Listing &listing);
    // Appends the audio files of a listing to the queue, in name order, then (when
    // recursive) each sub-folder's the same way, depth first, in name order.
    static void enqueueAudioFiles(MediaPlayerManager &player, const Listing &listing, bool recursive);

Q_SIGNALS:
    void screenChanged();
    void countChanged();

private:
    void playFolder(bool recursive);
    void saveToPictures();

    QPointer<FolderScreen> m_screen;
    std::optional<FilesystemObject> m_item;
    QList<Entry> m_entries;
};
