#pragma once

#include "model/FilesystemObject.h"

#include <QAbstractListModel>

// The rows of a folder screen: one per item of its listing, in listing order. A new
// listing is applied as the rows that went, came or moved (an item is known by its
// kind and path), so the view animates them and keeps its place; it never resets.
class FolderRows : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // The row's kind, which picks the row the screen shows and what a tap does.
    enum Kind { Directory, Audio, Image, Text, Pdf, Zip, Other };
    Q_ENUM(Kind)

    enum Role {
        NameRole = Qt::UserRole + 1, // the name fit to show
        KindRole,
        IconRole,            // asset name of the kind's picture
        ThumbnailSourceRole, // "" for rows without a thumbnail
        SizeTextRole,        // read from the disk each time it is asked for; "" for a folder
        ExtensionRole,
        FileRole,            // the FSFile of a file row; invalid for a folder
    };

    explicit FolderRows(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The listing shown, shared with whoever handed it over (never copied).
    const Listing &listing() const;
    const FilesystemObject *item(int row) const;
    void setListing(SharedListing listing);
    void setListing(Listing listing) { setListing(std::make_shared<const Listing>(std::move(listing))); }

    static Kind kindOf(const FilesystemObject &item);

Q_SIGNALS:
    void countChanged();

private:
    void removeMissing(const Listing &next);
    SharedListing m_listing;
    // Row by row, into m_listing; while a new listing is applied, into either.
    std::vector<const FilesystemObject *> m_rows;
};
