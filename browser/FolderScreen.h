#pragma once

#include "browser/FBState.h"
#include "browser/FBSwipeActions.h"
#include "browser/FolderRows.h"
#include "model/StorageLocation.h"
#include "model/ViewPath.h"
#include "platform/TipState.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class ExtractionJob;
class FilesystemManager;
class MediaPlayerManager;
class NavigationManager;

// The screen of one folder of a storage location: its title, the rows of its listing
// with what a tap or a swipe on each does, Play All and Shuffle, and the empty state.
// It keeps its own listing and lists again only when it first appears, on
// pull-to-refresh, when the storage location changes, and after its own changes.
class FolderScreen : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("managers/FilesystemManager.h")
    Q_MOC_INCLUDE("managers/MediaPlayerManager.h")
    Q_MOC_INCLUDE("managers/NavigationManager.h")
    Q_PROPERTY(FilesystemManager *fileManager READ fileManager WRITE setFileManager NOTIFY fileManagerChanged)
    Q_PROPERTY(MediaPlayerManager *mediaPlayer READ mediaPlayer WRITE setMediaPlayer NOTIFY mediaPlayerChanged)
    Q_PROPERTY(NavigationManager *navigationManager READ navigationManager WRITE setNavigationManager NOTIFY navigationManagerChanged)
    // A fileBrowser value: the folder shown (none for the root of a storage location)
    // and the storage location to make current when the screen appears.
    Q_PROPERTY(ViewPath viewPath READ viewPath WRITE setViewPath NOTIFY viewPathChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool containsAudio READ containsAudio NOTIFY listingChanged)
    Q_PROPERTY(bool containsMP3 READ containsMP3 NOTIFY listingChanged)
    Q_PROPERTY(EmptyState emptyState READ emptyState NOTIFY emptyStateChanged)
    // The no-files tip, while the empty state asks for it and the user has not closed it.
    Q_PROPERTY(bool showsNoFilesTip READ showsNoFilesTip NOTIFY showsNoFilesTipChanged)
    Q_PROPERTY(TipState *noFilesTip READ noFilesTip CONSTANT)
    Q_PROPERTY(FBSwipeActions *swipe READ swipe CONSTANT)
    Q_PROPERTY(FBState *state READ state CONSTANT)
    Q_PROPERTY(FolderRows *rows READ rows CONSTANT)
    // The delete prompt's message, naming the item in place of every "%1".
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deleteMessageChanged)
    // A delete in this folder (or of it) is under way: the loading card covers the
    // rows and every action of the screen is refused until it has ended and the
    // folder shows what is left.
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(qreal scrollOffset READ scrollOffset NOTIFY titleGeometryChanged)
    Q_PROPERTY(qreal heightOfTitle READ heightOfTitle NOTIFY titleGeometryChanged)
    Q_PROPERTY(bool isLargeTitleVisible READ isLargeTitleVisible NOTIFY titleVisibilityChanged)
    Q_PROPERTY(bool isCompactTitleVisible READ isCompactTitleVisible NOTIFY titleVisibilityChanged)

public:
    enum EmptyState {
        NoEmptyState,
        NoFilesTip, // the root of a storage location lists nothing (also before its first listing)
        Hint,       // a listed sub-folder is empty
    };
    Q_ENUM(EmptyState)

    explicit FolderScreen(QObject *parent = nullptr);
    FolderScreen(FilesystemManager *fileManager, MediaPlayerManager *mediaPlayer,
                 NavigationManager *navigationManager, const ViewPath &viewPath, QObject *parent = nullptr);
    // A listing still being made stops.
    ~FolderScreen() override;

    FilesystemManager *fileManager() const { return m_fileManager; }
    void setFileManager(FilesystemManager *manager);
    MediaPlayerManager *mediaPlayer() const { return m_mediaPlayer; }
    void setMediaPlayer(MediaPlayerManager *manager);
    NavigationManager *navigationManager() const { return m_navigationManager; }
    void setNavigationManager(NavigationManager *manager);
    const ViewPath &viewPath() const { return m_viewPath; }
    void setViewPath(const ViewPath &value);

    const std::optional<FSDirectory> &currentDirectory() const { return m_viewPath.directory(); }
    const std::optional<StorageLocation> &overrideStorageLocation() const { return m_viewPath.storageLocation(); }

    QString title() const;
    bool containsAudio() const;
    bool containsMP3() const;
    EmptyState emptyState() const;
    bool showsNoFilesTip() const;
    // FBNoFilesTip: what to do to fill an empty root.
    TipState *noFilesTip() { return &m_noFilesTip; }
    static constexpr char kNoFilesTipId[] = "FBNoFilesTip";
    FBSwipeActions *swipe() { return &m_swipe; }
    FBState *state() { return &m_state; }
    FolderRows *rows() { return &m_rows; }
    const Listing &files() const { return m_rows.listing(); }

    // The title row's top edge, measured from the line under the header, and its height.
    qreal scrollOffset() const { return m_scrollOffset; }
    qreal heightOfTitle() const { return m_heightOfTitle; }
    bool isLargeTitleVisible() const { return m_scrollOffset > -m_heightOfTitle; }
    bool isCompactTitleVisible() const { return !isLargeTitleVisible(); }
    Q_INVOKABLE void trackScrollOffset(qreal top, qreal height);

    // Each time the screen appears: applies the storage location it was opened for
    // and, the first time, lists the folder.
    Q_INVOKABLE void onAppear();
    // A folder of up to a few thousand entries is listed before this returns; a
    // bigger one on a thread of its own, its rows arriving in one piece when it is
    // done (isListing() meanwhile). A newer refresh replaces one still under way.
    Q_INVOKABLE void refreshFiles();
    bool isListing() const { return bool(m_cancelListing); }
    Q_INVOKABLE void playAll();
    Q_INVOKABLE void shuffleAll();

    // What the rows do, by row of `rows`: a tap (open, play now, extract; nothing for a
    // file of no known kind), the audio row's two swipes, and the requests of a row's
    // menu (item first, then the flag).
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void playNext(int row);
    Q_INVOKABLE void playLast(int row);
    Q_INVOKABLE void requestRename(int row);
    Q_INVOKABLE void requestDelete(int row);

    // The prompts' buttons. Change and Yes act on the item and list the folder again,
    // whatever the outcome; a failure is printed and, once the prompt has closed,
    // shown in the error alert. Cancel and No drop the item.
    Q_INVOKABLE void renameFile();
    Q_INVOKABLE void renameDirectory();
    Q_INVOKABLE void deleteItem();
    Q_INVOKABLE void cancelFileRename();
    Q_INVOKABLE void cancelDirectoryRename();
    Q_INVOKABLE void cancelDeletion();
    QString deleteMessage() const;
    bool isDeleting() const { return m_isDeleting; }

    // The tag section's button: the listing's MP3 files, in listing order, to the
    // tag editor.
    Q_INVOKABLE void editAllTags();
    QList<FSFile> mp3Files() const;

    // Starts the extraction of an archive of this folder, with the progress card: the
    // action of its row and of its menu. While an extraction into the same folder
    // still runs (from this screen, cancelled a moment ago, or from one left
    // meanwhile) nothing new starts: that extraction's card shows again.
    Q_INVOKABLE void extractZIP(const FSFile &file);
    // The card's Cancel.
    Q_INVOKABLE void cancelExtraction();
    // The extraction this screen shows the card for; null when none runs.
    ExtractionJob *extractionJob() const;
    // How long after the card goes the error alert comes up.
    static constexpr int kErrorAlertDelay = 100; // ms

    // Run with the new value whenever the file manager's storage location changes.
    void storageLocationChanged(StorageLocation location);

Q_SIGNALS:
    void fileManagerChanged();
    void mediaPlayerChanged();
    void navigationManagerChanged();
    void viewPathChanged();
    void titleChanged();
    void listingChanged();
    void emptyStateChanged();
    void showsNoFilesTipChanged();
    void titleGeometryChanged();
    void titleVisibilityChanged();
    void deleteMessageChanged();
    void isDeletingChanged();
    // Every tap or menu entry that asks for an archive's extraction, started or not.
    void extractionRequested(const FSFile &file);

private:
    const FSFile *audioFileAt(int row) const;
    void appendToFilesPath(const ViewPath &value);
    void changeEmptyState(EmptyState before);
    void showListing(SharedListing listing);
    void stopListing();
    // The card for `job`, which reports to this screen from now on.
    void showExtraction(ExtractionJob *job);
    // What the extraction shown reports.
    void updateExtractionPercentage();
    void onExtractionError(const QString &message);
    void onExtractionCompleted();
    // The job's card goes from this screen: the job ended without news for it, or
    // another screen shows it now.
    void releaseExtraction(ExtractionJob *job);
    // A rename or delete failed: its description goes to the error alert.
    void reportFailure(const QString &titleKey, const QString &description);
    void presentFailureOnceThePromptsClose();
    std::optional<QString> folderPath() const;
    void deletionsChanged();
    void listAfterDeletion();
    void updateIsDeleting();

    QPointer<FilesystemManager> m_fileManager;
    QPointer<MediaPlayerManager> m_mediaPlayer;
    QPointer<NavigationManager> m_navigationManager;
    QMetaObject::Connection m_locationConnection;
    QMetaObject::Connection m_deletionsConnection;
    ViewPath m_viewPath = ViewPath::fileBrowser(std::nullopt, std::nullopt);
    FBState m_state{this};
    TipState m_noFilesTip{kNoFilesTipId, "FileBrowser.Tip.NoFiles.Title", "FileBrowser.Tip.NoFiles.Text",
                          "questionmark.folder.fill", this};
    FBSwipeActions m_swipe{this};
    bool m_isFailurePending = false;
    bool m_isDeleting = false;
    bool m_awaitsDeletion = false; // this screen's delete has not reported yet
    bool m_listsAfterDeletion = false; // the listing after a delete is still being made
    FolderRows m_rows{this};
    QPointer<ExtractionJob> m_extraction;
    std::function<void()> m_cancelListing; // set while a listing is made off the main thread
    qreal m_heightOfTitle = 1;
    qreal m_scrollOffset = 0;
};
