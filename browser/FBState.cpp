#include "browser/FBState.h"

namespace {

template <typename T, typename Signal>
void assign(FBState *state, T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT (state->*changed)();
}

} // namespace

void FBState::setIsInitialLoadCompleted(bool value)
{
    assign(this, m_isInitialLoadCompleted, value, &FBState::isInitialLoadCompletedChanged);
}

void FBState::setIsRenamingFile(bool value)
{
    assign(this, m_isRenamingFile, value, &FBState::isRenamingFileChanged);
}

void FBState::setFileBeingRenamed(const std::optional<FSFile> &file)
{
    assign(this, m_fileBeingRenamed, file, &FBState::fileBeingRenamedChanged);
}

void FBState::setNewFileName(const QString &name)
{
    assign(this, m_newFileName, name, &FBState::newFileNameChanged);
}

void FBState::setIsRenamingDirectory(bool value)
{
    assign(this, m_isRenamingDirectory, value, &FBState::isRenamingDirectoryChanged);
}

void FBState::setDirectoryBeingRenamed(const std::optional<FSDirectory> &directory)
{
    assign(this, m_directoryBeingRenamed, directory, &FBState::directoryBeingRenamedChanged);
}

void FBState::setNewDirectoryName(const QString &name)
{
    assign(this, m_newDirectoryName, name, &FBState::newDirectoryNameChanged);
}

void FBState::setIsDeletingFileOrDirectory(bool value)
{
    assign(this, m_isDeletingFileOrDirectory, value, &FBState::isDeletingFileOrDirectoryChanged);
}

void FBState::setFileOrDirectoryBeingDeleted(const std::optional<FilesystemObject> &item)
{
    assign(this, m_fileOrDirectoryBeingDeleted, item, &FBState::fileOrDirectoryBeingDeletedChanged);
}

QString FBState::nameOfItemBeingDeleted() const
{
    return m_fileOrDirectoryBeingDeleted ? m_fileOrDirectoryBeingDeleted->name() : QString();
}

void FBState::setIsExtractingZIP(bool value)
{
    assign(this, m_isExtractingZIP, value, &FBState::isExtractingZIPChanged);
}

void FBState::setExtractionPercentage(qint64 value)
{
    assign(this, m_extractionPercentage, value, &FBState::extractionPercentageChanged);
}

void FBState::setIsExtractionCancelling(bool value)
{
    assign(this, m_isExtractionCancelling, value, &FBState::isExtractionCancellingChanged);
}

void FBState::setIsErrorAlertPresenting(bool value)
{
    assign(this, m_isErrorAlertPresenting, value, &FBState::isErrorAlertPresentingChanged);
}

void FBState::setErrorText(const QString &text)
{
    assign(this, m_errorText, text, &FBState::errorTextChanged);
}

void FBState::setErrorTitle(const QString &key)
{
    assign(this, m_errorTitle, key, &FBState::errorTitleChanged);
}

void FBState::requestFileRename(const FSFile &file)
{
    setFileBeingRenamed(file);
    setIsRenamingFile(true);
}

void FBState::requestDirectoryRename(const FSDirectory &directory)
{
    setDirectoryBeingRenamed(directory);
    setIsRenamingDirectory(true);
}

void FBState::requestDeletion(const FilesystemObject &item)
{
    setFileOrDirectoryBeingDeleted(item);
    setIsDeletingFileOrDirectory(true);
}

QVariant FBState::fileBeingRenamedVariant() const
{
    return m_fileBeingRenamed ? QVariant::fromValue(*m_fileBeingRenamed) : QVariant();
}
