#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Which pictures of the user's files a save of ours has made out of date. A tag save
// bumps the version of every file it wrote; the picture URLs carry that version
// (platform/ImageSource.h), so a cached decode of the old picture is never asked for
// again, and the views showing those files are told to ask anew. Changes made by other
// programs are caught where the picture is served, by the file's own attributes.
class PictureVersions : public QObject
{
    Q_OBJECT

public:
    static PictureVersions &instance();

    // 0 for a file no save has written. Any thread.
    static quint64 of(const QString &path);
    // Any thread; `changed` follows on the main thread.
    static void bump(const QStringList &paths);

Q_SIGNALS:
    // The pictures of these files changed (main thread).
    void changed(const QStringList &paths);

private:
    PictureVersions() = default;
};
