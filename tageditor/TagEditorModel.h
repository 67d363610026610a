#pragma once

#include "model/FSFile.h"
#include "tageditor/SaveState.h"
#include "tags/Tag.h"
#include "tageditor/TagReadStep.h"
#include "tags/TagSnapshot.h"
#include "tags/TagTyped.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The state of one edit of one or several MP3 files and its two long operations:
// reading every file's tag (one file after another, off the interface thread, with a
// percentage after each file) and saving the edited values into every file (all at
// once on worker threads, results taken on the interface thread as they come, then a
// re-read). The tag screen owns one and binds to it.
//
// A tag field that is none is an undefined QVariant here, empty text an empty string.
// Work on other threads reports back only while the model lives. A save does not
// depend on this object: its workers hold copies of everything they need, so every
// file is written to its end also when the screen and its model are gone.
class TagEditorModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList files READ filesVariant WRITE setFilesVariant NOTIFY filesChanged)
    Q_PROPERTY(QVariant albumArt READ albumArt WRITE setAlbumArt NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant title READ title WRITE setTitle NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant artist READ artist WRITE setArtist NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant album READ album WRITE setAlbum NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant albumArtist READ albumArtist WRITE setAlbumArtist NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant year READ year WRITE setYear NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant genre READ genre WRITE setGenre NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant composer READ composer WRITE setComposer NOTIFY tagDataChanged)
    Q_PROPERTY(QVariant discNumber READ discNumber WRITE setDiscNumber NOTIFY tagDataChanged)
    Q_PROPERTY(SaveStateNS::SaveState saveState READ saveState NOTIFY saveStateChanged)
    Q_PROPERTY(int savePercentage READ savePercentage NOTIFY savePercentageChanged)
    Q_PROPERTY(bool isInitialLoadCompleted READ isInitialLoadCompleted NOTIFY isInitialLoadCompletedChanged)
    Q_PROPERTY(int initialLoadPercentage READ initialLoadPercentage NOTIFY initialLoadPercentageChanged)
    Q_PROPERTY(QVariantList failedFiles READ failedFilesVariant NOTIFY failedFilesChanged)

public:
    explicit TagEditorModel(QObject *parent = nullptr);
    explicit TagEditorModel(QList<FSFile> files, QObject *parent = nullptr);
    ~TagEditorModel() override;

    const QList<FSFile> &files() const { return m_files; }
    // Only before the first read; the edited files do not change afterwards.
    void setFiles(QList<FSFile> files);
    // The same as FSFile values for QML.
    QVariantList filesVariant() const;
    void setFilesVariant(const QVariantList &files);

    const Tag &tagData() const { return m_tagData; }
    void setTagData(const Tag &tag);
    // Each file's tag as last read or created, by the file's exact path; a file whose
    // read failed has none.
    const QHash<QString, TagSnapshot> &tags() const { return m_tags; }

    SaveState saveState() const { return m_saveState; }
    int savePercentage() const { return m_savePercentage; }
    bool isInitialLoadCompleted() const { return m_isInitialLoadCompleted; }
    int initialLoadPercentage() const { return m_initialLoadPercentage; }
    // The files the last save did not write: those it could not write and those that
    // never had a tag to save (their read failed). Empty after a save that wrote all.
    const QList<FSFile> &failedFiles() const { return m_failedFiles; }
    QVariantList failedFilesVariant() const;

    // Reads every file once per model; later calls, and calls while the read runs, do
    // nothing.
    Q_INVOKABLE void initialLoad();
    // Starts a save when none is running or has just finished (saveState notSaved),
    // once the first read has ended and while no read runs; saveState becomes saving
    // at once, so a second press does nothing. saved after every file was written and
    // read again, notSaved 1 s later.
    Q_INVOKABLE void save();

    QVariant albumArt() const;
    void setAlbumArt(const QVariant &value);
    QVariant title() const { return text(&Tag::title); }
    void setTitle(const QVariant &value) { setText(&Tag::title, value); }
    QVariant artist() const { return text(&Tag::artist); }
    void setArtist(const QVariant &value) { setText(&Tag::artist, value); }
    QVariant album() const { return text(&Tag::album); }
    void setAlbum(const QVariant &value) { setText(&Tag::album, value); }
    QVariant albumArtist() const { return text(&Tag::albumArtist); }
    void setAlbumArtist(const QVariant &value) { setText(&Tag::albumArtist, value); }
    QVariant year() const { return text(&Tag::year); }
    void setYear(const QVariant &value) { setText(&Tag::year, value); }
    QVariant track() const { return text(&Tag::track); }
    void setTrack(const QVariant &value) { setText(&Tag::track, value); }
    QVariant genre() const { return text(&Tag::genre); }
    void setGenre(const QVariant &value) { setText(&Tag::genre, value); }
    QVariant composer() const { return text(&Tag::composer); }
    void setComposer(const QVariant &value) { setText(&Tag::composer, value); }
    QVariant discNumber() const { return text(&Tag::discNumber); }
    void setDiscNumber(const QVariant &value) { setText(&Tag::discNumber, value); }

Q_SIGNALS:
    void filesChanged();
    void tagDataChanged();
    void saveStateChanged();
    void savePercentageChanged();
    void isInitialLoadCompletedChanged();
    void initialLoadPercentageChanged();
    void failedFilesChanged();

private:
    using TextField = std::optional<QString> Tag::*;
    QVariant text(TextField field) const;
    void setText(TextField field, const QVariant &value);

    void readAllTags(std::function<void()> done);
    void record(qsizetype index, const QString &path, const TagReadStep::Outcome &outcome);
    void finishRead(const std::function<void()> &done);
    void saveTags(std::function<void()> done);
    void setSaveState(SaveState state);
    void setSavePercentage(int percentage);
    void setInitialLoadPercentage(int percentage);

    QList<FSFile> m_files;
    QHash<QString, TagSnapshot> m_tags;
    Tag m_tagData;
    SaveState m_saveState = SaveState::notSaved;
    int m_savePercentage = 0;
    bool m_isInitialLoadCompleted = false;
    int m_initialLoadPercentage = 0;
    QList<FSFile> m_failedFiles;
    bool m_loadStarted = false;
    bool m_reading = false;
    // False once the model is gone; a read on a worker stops at the next file.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::optional<TagTyped> m_accumulator;
};
