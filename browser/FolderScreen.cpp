#include "browser/FolderScreen.h"

#include "browser/ExtractionJob.h"
#include "browser/FileRow.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "platform/Bundle.h"
#include "platform/Console.h"
#include "platform/DelayedCall.h"
#include "platform/PosixFiles.h"

#include <QRandomGenerator>
#include <random>

FolderScreen::FolderScreen(QObject *parent)
    : QObject(parent)
{
    // The rename prompts open holding the item's name: filled whenever the item changes.
    connect(&m_state, &FBState::fileBeingRenamedChanged, this, [this] {
        const auto &file = m_state.fileBeingRenamed();
        m_state.setNewFileName(file ? file->name : QString());
    });
    connect(&m_state, &FBState::directoryBeingRenamedChanged, this, [this] {
        const auto &directory = m_state.directoryBeingRenamed();
        m_state.setNewDirectoryName(directory ? directory->name : QString());
    });
    connect(&m_state, &FBState::fileOrDirectoryBeingDeletedChanged, this, &FolderScreen::deleteMessageChanged);
    // A failure shows once its prompt has gone.
    for (const auto changed : {&FBState::isRenamingFileChanged, &FBState::isRenamingDirectoryChanged,
                               &FBState::isDeletingFileOrDirectoryChanged})
        connect(&m_state, changed, this, &FolderScreen::presentFailureOnceThePromptsClose);
    connect(&m_noFilesTip, &TipState::shouldDisplayChanged, this, [this] {
        if (emptyState() == NoFilesTip)
            Q_EMIT showsNoFilesTipChanged();
    });
    connect(&m_swipe, &FBSwipeActions::actionChosen, this, [this](int row, FBSwipeActions::Edge edge) {
        if (edge == FBSwipeActions::Leading)
            playNext(row);
        else
            playLast(row);
    });
}

FolderScreen::FolderScreen(FilesystemManager *fileManager, MediaPlayerManager *mediaPlayer,
                           NavigationManager *navigationManager, const ViewPath &viewPath, QObject *parent)
    : FolderScreen(parent)
{
    setViewPath(viewPath);
    setMediaPlayer(mediaPlayer);
    setNavigationManager(navigationManager);
    setFileManager(fileManager);
}

FolderScreen::~FolderScreen()
{
    stopListing();
}

void FolderScreen::setFileManager(FilesystemManager *manager)
{
    if (m_fileManager == manager)
        return;
    disconnect(m_locationConnection);
    disconnect(m_deletionsConnection);
    m_fileManager = manager;
    if (manager) {
        // Every live folder screen follows the storage location.
        m_locationConnection = connect(manager, &FilesystemManager::storageLocationChanged, this,
                                       [this] { storageLocationChanged(m_fileManager->storageLocation()); });
        m_deletionsConnection = connect(manager, &FilesystemManager::deletionsChanged, this,
                                        &FolderScreen::deletionsChanged);
    }
    updateIsDeleting();
    Q_EMIT fileManagerChanged();
    Q_EMIT titleChanged();
}

void FolderScreen::setMediaPlayer(MediaPlayerManager *manager)
{
    if (m_mediaPlayer == manager)
        return;
    m_mediaPlayer = manager;
    Q_EMIT mediaPlayerChanged();
}

void FolderScreen::setNavigationManager(NavigationManager *manager)
{
    if (m_navigationManager == manager)
        return;
    m_navigationManager = manager;
    Q_EMIT navigationManagerChanged();
}

void FolderScreen::setViewPath(const ViewPath &value)
{
    const EmptyState before = emptyState();
    m_viewPath = value;
    Q_EMIT viewPathChanged();
    Q_EMIT titleChanged();
    changeEmptyState(before);
    updateIsDeleting();
}

QString FolderScreen::title() const
{
    const Bundle &bundle = Bundle::main();
    const StorageLocation location = m_fileManager ? m_fileManager->storageLocation() : StorageLocation::local;
    switch (location) {
    case StorageLocation::local:
        return currentDirectory() ? FileRow::displayName(currentDirectory()->name)
                                  : bundle.localizedString(QStringLiteral("Shared.OnMyDevice"));
    case StorageLocation::cloud:
        return currentDirectory() ? FileRow::displayName(currentDirectory()->name)
                                  : bundle.localizedString(QStringLiteral("Shared.iCloudDrive"));
    case StorageLocation::external:
        // Every folder below the picked one carries the picked folder's name.
        if (m_fileManager && m_fileManager->directory()) {
            const QString name = PosixFiles::displayName(*m_fileManager->directory());
            return name.isEmpty() ? QStringLiteral("/") : FileRow::displayName(name);
        }
        return bundle.localizedString(QStringLiteral("ViewTitle.Files"));
    }
    return {};
}

bool FolderScreen::containsAudio() const
{
    return std::any_of(files().begin(), files().end(), [](const FilesystemObject &item) {
        return item.isFile() && item.file().type == FileType::audio;
    });
}

bool FolderScreen::containsMP3() const
{
    return std::any_of(files().begin(), files().end(), [](const FilesystemObject &item) {
        return item.isFile() && item.file().extension == QLatin1String("mp3");
    });
}

FolderScreen::EmptyState FolderScreen::emptyState() const
{
    if (m_rows.rowCount() > 0)
        return NoEmptyState;
    if (!currentDirectory())
        return NoFilesTip;
    return m_state.isInitialLoadCompleted() ? Hint : NoEmptyState;
}

bool FolderScreen::showsNoFilesTip() const
{
    return emptyState() == NoFilesTip && m_noFilesTip.shouldDisplay();
}

void FolderScreen::changeEmptyState(EmptyState before)
{
    if (emptyState() == before)
        return;
    Q_EMIT emptyStateChanged();
    if (before == NoFilesTip || emptyState() == NoFilesTip)
        Q_EMIT showsNoFilesTipChanged();
}

void FolderScreen::trackScrollOffset(qreal top, qreal height)
{
    if (qFuzzyCompare(top, m_scrollOffset) && qFuzzyCompare(height, m_heightOfTitle))
        return;
    const bool wasLarge = isLargeTitleVisible();
    m_scrollOffset = top;
    m_heightOfTitle = height;
    Q_EMIT titleGeometryChanged();
    if (wasLarge != isLargeTitleVisible())
        Q_EMIT titleVisibilityChanged();
}

void FolderScreen::onAppear()
{
    if (m_fileManager && overrideStorageLocation())
        m_fileManager->setStorageLocation(*overrideStorageLocation());
    // The change of location may have listed the folder already.
    if (!m_state.isInitialLoadCompleted())
        refreshFiles();
}

void FolderScreen::refreshFiles()
{
    if (!m_fileManager)
        return;
    stopListing();
    const std::optional<QString> folder = currentDirectory() ? std::optional(currentDirectory()->path) : std::nullopt;
    std::function<void()> cancel;
    // A screen that shows nothing yet may show what the folder held moments ago while
    // it is listed again; one that shows rows keeps them until the new listing.
    const auto recent = m_rows.rowCount() == 0 && !m_state.isInitialLoadCompleted()
        ? FilesystemManager::Recent::show
        : FilesystemManager::Recent::ignore;
    SharedListing listing = m_fileManager->listFiles(
        folder, this,
        [this](SharedListing made) {
            m_cancelListing = nullptr;
            showListing(std::move(made));
        },
        &cancel, recent);
    m_cancelListing = std::move(cancel);
    if (listing)
        showListing(std::move(listing));
}

void FolderScreen::stopListing()
{
    if (m_cancelListing)
        std::exchange(m_cancelListing, nullptr)();
}

void FolderScreen::showListing(SharedListing listing)
{
    const EmptyState before = emptyState();
    const bool hadAudio = containsAudio();
    const bool hadMP3 = containsMP3();
    // Row numbers may change: no row stays swiped open.
    m_swipe.close();
    m_rows.setListing(std::move(listing));
    // Before the flag, so that nothing sees the flag with the old rows.
    if (hadAudio != containsAudio() || hadMP3 != containsMP3())
        Q_EMIT listingChanged();
    m_state.setIsInitialLoadCompleted(true);
    changeEmptyState(before);
    if (std::exchange(m_listsAfterDeletion, false))
        updateIsDeleting();
}

void FolderScreen::storageLocationChanged(StorageLocation location)
{
    if (!m_fileManager)
        return;
    switch (location) {
    case StorageLocation::local:
        m_fileManager->setDirectory(m_fileManager->documentsDirectoryURL());
        break;
    case StorageLocation::cloud:
        m_fileManager->setDirectory(m_fileManager->cloudDocumentsDirectoryURL());
        break;
    case StorageLocation::external:
        // The Files screen set the folder when it was picked.
        Console::printLine(QStringLiteral("DocumentPicker's responsibility has been fulfilled"));
        break;
    }
    Q_EMIT titleChanged();
    refreshFiles();
    updateIsDeleting();
}

void FolderScreen::playAll()
{
    if (m_isDeleting)
        return;
    if (!m_mediaPlayer)
        return;
    m_mediaPlayer->stopAndClearQueue();
    for (const FilesystemObject &item : files()) {
        if (item.isFile() && item.file().type == FileType::audio)
            m_mediaPlayer->playLast(item.file());
    }
    m_mediaPlayer->play();
}

void FolderScreen::shuffleAll()
{
    if (m_isDeleting)
        return;
    if (!m_mediaPlayer)
        return;
    m_mediaPlayer->stopAndClearQueue();
    QList<FSFile> audio;
    for (const FilesystemObject &item : files()) {
        if (item.isFile() && item.file().type == FileType::audio)
            audio.append(item.file());
    }
    // Fisher–Yates, each draw unbiased, from the system's secure source.
    QRandomGenerator &random = *QRandomGenerator::system();
    for (qsizetype i = 0; i + 1 < audio.size(); ++i) {
        std::uniform_int_distribution<qsizetype> draw(i, audio.size() - 1);
        audio.swapItemsAt(i, draw(random));
    }
    for (const FSFile &file : audio)
        m_mediaPlayer->playLast(file);
    m_mediaPlayer->play();
}

const FSFile *FolderScreen::audioFileAt(int row) const
{
    const FilesystemObject *item = m_rows.item(row);
    const FSFile *file = item ? item->asFile() : nullptr;
    return file && file->type == FileType::audio ? file : nullptr;
}

void FolderScreen::appendToFilesPath(const ViewPath &value)
{
    if (m_navigationManager)
        m_navigationManager->filesTabPath()->append(value);
}

void FolderScreen::activate(int row)
{
    if (m_isDeleting)
        return;
    const FilesystemObject *item = m_rows.item(row);
    if (!item)
        return;
    if (const FSDirectory *directory = item->asDirectory()) {
        // The whole folder, its listing included, and no storage location of its own.
        appendToFilesPath(ViewPath::fileBrowser(*directory, std::nullopt));
        return;
    }
    const FSFile file = item->file(); // a copy: what follows may change the listing
    switch (file.type) {
    case FileType::audio:
        if (m_mediaPlayer)
            m_mediaPlayer->play(file, true);
        break;
    case FileType::image: appendToFilesPath(ViewPath::imageViewer(file)); break;
    case FileType::text: appendToFilesPath(ViewPath::textViewer(file)); break;
    case FileType::pdf: appendToFilesPath(ViewPath::pdfViewer(file)); break;
    case FileType::zip: extractZIP(file); break;
    case FileType::notSet: break;
    }
}

void FolderScreen::playNext(int row)
{
    if (m_isDeleting)
        return;
    if (const FSFile *file = audioFileAt(row); file && m_mediaPlayer)
        m_mediaPlayer->playNext(FSFile(*file));
}

void FolderScreen::playLast(int row)
{
    if (m_isDeleting)
        return;
    if (const FSFile *file = audioFileAt(row); file && m_mediaPlayer)
        m_mediaPlayer->playLast(FSFile(*file));
}

void FolderScreen::requestRename(int row)
{
    if (m_isDeleting)
        return;
    const FilesystemObject *item = m_rows.item(row);
    if (!item)
        return;
    if (const FSDirectory *directory = item->asDirectory())
        m_state.requestDirectoryRename(*directory);
    else
        m_state.requestFileRename(item->file());
}

void FolderScreen::requestDelete(int row)
{
    if (m_isDeleting)
        return;
    if (const FilesystemObject *item = m_rows.item(row))
        m_state.requestDeletion(*item);
}

void FolderScreen::renameFile()
{
    if (m_isDeleting)
        return;
    // A copy: the listing that follows may replace what the state refers to.
    if (const std::optional<FSFile> file = m_state.fileBeingRenamed(); file && m_fileManager) {
        const QString failure = m_fileManager->renameFile(*file, m_state.newFileName());
        refreshFiles();
        reportFailure(QStringLiteral("Alert.RenameFile.Error.Title"), failure);
    }
}

void FolderScreen::renameDirectory()
{
    if (m_isDeleting)
        return;
    if (const std::optional<FSDirectory> directory = m_state.directoryBeingRenamed(); directory && m_fileManager) {
        const QString failure = m_fileManager->renameDirectory(directory->path, m_state.newDirectoryName());
        refreshFiles();
        reportFailure(QStringLiteral("Alert.RenameDirectory.Error.Title"), failure);
    }
}

void FolderScreen::deleteItem()
{
    if (m_isDeleting)
        return;
    if (const std::optional<FilesystemObject> item = m_state.fileOrDirectoryBeingDeleted(); item && m_fileManager) {
        // A big tree goes off the main thread, the screen busy until the folder is
        // listed again; the outcome is the same as at once.
        m_awaitsDeletion = true;
        m_fileManager->deleteItem(*item, this, [this](const QString &failure) {
            m_awaitsDeletion = false;
            listAfterDeletion();
            reportFailure(QStringLiteral("Alert.DeleteFile.Error.Title"), failure);
        });
    }
}

std::optional<QString> FolderScreen::folderPath() const
{
    if (currentDirectory())
        return currentDirectory()->path;
    return m_fileManager ? m_fileManager->directory() : std::nullopt;
}

void FolderScreen::deletionsChanged()
{
    // Another screen's delete in this folder (one left meanwhile) has ended: what is
    // shown may still hold the item.
    if (m_isDeleting && !m_awaitsDeletion && !m_listsAfterDeletion) {
        const std::optional<QString> folder = folderPath();
        if (!folder || !m_fileManager->isDeleting(*folder)) {
            listAfterDeletion();
            return;
        }
    }
    updateIsDeleting();
}

void FolderScreen::listAfterDeletion()
{
    m_listsAfterDeletion = true;
    refreshFiles();
    if (!isListing())
        m_listsAfterDeletion = false;
    updateIsDeleting();
}

void FolderScreen::updateIsDeleting()
{
    const std::optional<QString> folder = folderPath();
    const bool deleting = m_awaitsDeletion || m_listsAfterDeletion
        || (m_fileManager && folder && m_fileManager->isDeleting(*folder));
    if (deleting == m_isDeleting)
        return;
    m_isDeleting = deleting;
    Q_EMIT isDeletingChanged();
}

void FolderScreen::reportFailure(const QString &titleKey, const QString &description)
{
    if (description.isEmpty())
        return;
    m_state.setErrorTitle(titleKey);
    m_state.setErrorText(description);
    m_isFailurePending = true;
    presentFailureOnceThePromptsClose();
}

void FolderScreen::presentFailureOnceThePromptsClose()
{
    if (!m_isFailurePending || m_state.isRenamingFile() || m_state.isRenamingDirectory()
        || m_state.isDeletingFileOrDirectory())
        return;
    m_isFailurePending = false;
    // As after an extraction that failed: the alert follows the prompt, not over it.
    DelayedCall::after(kErrorAlertDelay, this, [this] { m_state.setIsErrorAlertPresenting(true); });
}

void FolderScreen::cancelFileRename()
{
    m_state.setFileBeingRenamed(std::nullopt);
}

void FolderScreen::cancelDirectoryRename()
{
    m_state.setDirectoryBeingRenamed(std::nullopt);
}

void FolderScreen::cancelDeletion()
{
    m_state.setFileOrDirectoryBeingDeleted(std::nullopt);
}

QString FolderScreen::deleteMessage() const
{
    QString text = Bundle::main().localizedString(QStringLiteral("Alert.DeleteFile.Text"));
    return text.replace(QStringLiteral("%1"), FileRow::displayName(m_state.nameOfItemBeingDeleted()));
}

QList<FSFile> FolderScreen::mp3Files() const
{
    QList<FSFile> found;
    for (const FilesystemObject &item : files()) {
        if (const FSFile *file = item.asFile(); file && file->extension == QLatin1String("mp3"))
            found.append(*file);
    }
    return found;
}

void FolderScreen::editAllTags()
{
    if (m_isDeleting)
        return;
    appendToFilesPath(ViewPath::tagEditorMultiple(mp3Files()));
}

void FolderScreen::extractZIP(const FSFile &file)
{
    if (m_isDeleting)
        return;
    Q_EMIT extractionRequested(file);
    if (m_extraction && m_extraction->isActive())
        return;
    if (ExtractionJob *running = ExtractionJob::runningFor(file.path)) {
        // It is the same extraction: the user sees why nothing new starts.
        showExtraction(running);
        updateExtractionPercentage();
    } else if (ExtractionJob *job = ExtractionJob::start(m_fileManager, file)) {
        // The percentage stays where the last extraction left it until the first report.
        showExtraction(job);
    } else {
        return;
    }
    m_state.setIsExtractingZIP(true);
}

void FolderScreen::showExtraction(ExtractionJob *job)
{
    if (!job->isShownOn(this)) {
        job->showOn(this);
        connect(job, &ExtractionJob::progressChanged, this, &FolderScreen::updateExtractionPercentage);
        connect(job, &ExtractionJob::failed, this, &FolderScreen::onExtractionError);
        connect(job, &ExtractionJob::completed, this, &FolderScreen::onExtractionCompleted);
        connect(job, &ExtractionJob::completedAfterCancel, this, &FolderScreen::refreshFiles);
        connect(job, &ExtractionJob::released, this, [this, job] { releaseExtraction(job); });
    }
    m_extraction = job;
}

ExtractionJob *FolderScreen::extractionJob() const
{
    return m_extraction;
}

void FolderScreen::releaseExtraction(ExtractionJob *job)
{
    if (!job || m_extraction != job)
        return;
    m_extraction = nullptr;
    m_state.setIsExtractingZIP(false);
}

void FolderScreen::cancelExtraction()
{
    if (m_extraction)
        m_extraction->cancel();
    m_extraction = nullptr;
    m_state.setExtractionPercentage(0);
    m_state.setIsExtractingZIP(false);
}

void FolderScreen::updateExtractionPercentage()
{
    const ExtractionProgress *progress = m_fileManager ? m_fileManager->extractionProgress() : nullptr;
    m_state.setExtractionPercentage(progress ? progress->percentage() : 0);
}

void FolderScreen::onExtractionError(const QString &message)
{
    m_extraction = nullptr;
    m_state.setIsExtractingZIP(false);
    m_state.setErrorTitle(QStringLiteral("Alert.ExtractingZIP.Error.Title"));
    m_state.setErrorText(message);
    DelayedCall::after(kErrorAlertDelay, this, [this] { m_state.setIsErrorAlertPresenting(true); });
}

void FolderScreen::onExtractionCompleted()
{
    m_extraction = nullptr;
    m_state.setIsExtractingZIP(false);
    refreshFiles();
}
