#pragma once

#include "model/FSFile.h"
#include "model/FilesystemObject.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// The folder screen's interface state in one record: which of its prompts is up, the
// item each acts on and the text typed into it, and the state of a running archive
// extraction. Each folder screen owns one, fresh when the screen is made.
//
// A prompt is requested item first, flag second (see the request functions), so the
// item is in place, and the screen has filled the prompt's field from it, by the time
// the flag rises. Setters tell only of real changes; the items compare as their model
// types do (a folder by its path).
class FBState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isInitialLoadCompleted READ isInitialLoadCompleted NOTIFY isInitialLoadCompletedChanged)
    Q_PROPERTY(bool isRenamingFile READ isRenamingFile WRITE setIsRenamingFile NOTIFY isRenamingFileChanged)
    Q_PROPERTY(QVariant fileBeingRenamed READ fileBeingRenamedVariant NOTIFY fileBeingRenamedChanged)
    Q_PROPERTY(QString newFileName READ newFileName WRITE setNewFileName NOTIFY newFileNameChanged)
    // Change is offered for any name but the empty one (spaces alone too).
    Q_PROPERTY(bool canRenameFile READ canRenameFile NOTIFY newFileNameChanged)
    Q_PROPERTY(bool canRenameDirectory READ canRenameDirectory NOTIFY newDirectoryNameChanged)
    Q_PROPERTY(bool isRenamingDirectory READ isRenamingDirectory WRITE setIsRenamingDirectory NOTIFY isRenamingDirectoryChanged)
    Q_PROPERTY(QString newDirectoryName READ newDirectoryName WRITE setNewDirectoryName NOTIFY newDirectoryNameChanged)
    Q_PROPERTY(bool isDeletingFileOrDirectory READ isDeletingFileOrDirectory WRITE setIsDeletingFileOrDirectory NOTIFY isDeletingFileOrDirectoryChanged)
    // The name of the item the delete prompt acts on; "" without one.
    Q_PROPERTY(QString nameOfItemBeingDeleted READ nameOfItemBeingDeleted NOTIFY fileOrDirectoryBeingDeletedChanged)
    Q_PROPERTY(bool isExtractingZIP READ isExtractingZIP WRITE setIsExtractingZIP NOTIFY isExtractingZIPChanged)
    Q_PROPERTY(qint64 extractionPercentage READ extractionPercentage WRITE setExtractionPercentage NOTIFY extractionPercentageChanged)
    Q_PROPERTY(bool isExtractionCancelling READ isExtractionCancelling WRITE setIsExtractionCancelling NOTIFY isExtractionCancellingChanged)
    Q_PROPERTY(bool isErrorAlertPresenting READ isErrorAlertPresenting WRITE setIsErrorAlertPresenting NOTIFY isErrorAlertPresentingChanged)
    Q_PROPERTY(QString errorText READ errorText WRITE setErrorText NOTIFY errorTextChanged)
    // Localisation key of the error alert's title: which operation failed.
    Q_PROPERTY(QString errorTitle READ errorTitle WRITE setErrorTitle NOTIFY errorTitleChanged)

public:
    using QObject::QObject;

    bool isInitialLoadCompleted() const { return m_isInitialLoadCompleted; }
    void setIsInitialLoadCompleted(bool value);

    bool isRenamingFile() const { return m_isRenamingFile; }
    void setIsRenamingFile(bool value);
    const std::optional<FSFile> &fileBeingRenamed() const { return m_fileBeingRenamed; }
    void setFileBeingRenamed(const std::optional<FSFile> &file);
    QString newFileName() const { return m_newFileName; }
    void setNewFileName(const QString &name);
    bool canRenameFile() const { return !m_newFileName.isEmpty(); }
    bool canRenameDirectory() const { return !m_newDirectoryName.isEmpty(); }

    bool isRenamingDirectory() const { return m_isRenamingDirectory; }
    void setIsRenamingDirectory(bool value);
    const std::optional<FSDirectory> &directoryBeingRenamed() const { return m_directoryBeingRenamed; }
    void setDirectoryBeingRenamed(const std::optional<FSDirectory> &directory);
    QString newDirectoryName() const { return m_newDirectoryName; }
    void setNewDirectoryName(const QString &name);

    bool isDeletingFileOrDirectory() const { return m_isDeletingFileOrDirectory; }
    void setIsDeletingFileOrDirectory(bool value);
    const std::optional<FilesystemObject> &fileOrDirectoryBeingDeleted() const { return m_fileOrDirectoryBeingDeleted; }
    void setFileOrDirectoryBeingDeleted(const std::optional<FilesystemObject> &item);
    QString nameOfItemBeingDeleted() const;

    bool isExtractingZIP() const { return m_isExtractingZIP; }
    void setIsExtractingZIP(bool value);
    qint64 extractionPercentage() const { return m_extractionPercentage; }
    void setExtractionPercentage(qint64 value);
    bool isExtractionCancelling() const { return m_isExtractionCancelling; }
    void setIsExtractionCancelling(bool value);
    bool isErrorAlertPresenting() const { return m_isErrorAlertPresenting; }
    void setIsErrorAlertPresenting(bool value);
    QString errorText() const { return m_errorText; }
    void setErrorText(const QString &text);
    QString errorTitle() const { return m_errorTitle; }
    void setErrorTitle(const QString &key);

    // The three requests, as a row's menu makes them: the item, then the flag.
    void requestFileRename(const FSFile &file);
    void requestDirectoryRename(const FSDirectory &directory);
    void requestDeletion(const FilesystemObject &item);

Q_SIGNALS:
    void isInitialLoadCompletedChanged();
    void isRenamingFileChanged();
    void fileBeingRenamedChanged();
    void newFileNameChanged();
    void isRenamingDirectoryChanged();
    void directoryBeingRenamedChanged();
    void newDirectoryNameChanged();
    void isDeletingFileOrDirectoryChanged();
    void fileOrDirectoryBeingDeletedChanged();
    void isExtractingZIPChanged();
    void extractionPercentageChanged();
    void isExtractionCancellingChanged();
    void isErrorAlertPresentingChanged();
    void errorTextChanged();
    void errorTitleChanged();

private:
    QVariant fileBeingRenamedVariant() const;

    bool m_isInitialLoadCompleted = false;
    bool m_isRenamingFile = false;
    std::optional<FSFile> m_fileBeingRenamed;
    QString m_newFileName;
    bool m_isRenamingDirectory = false;
    std::optional<FSDirectory> m_directoryBeingRenamed;
    QString m_newDirectoryName;
    bool m_isDeletingFileOrDirectory = false;
    std::optional<FilesystemObject> m_fileOrDirectoryBeingDeleted;
    bool m_isExtractingZIP = false;
    qint64 m_extractionPercentage = 0;
    bool m_isExtractionCancelling = false;
    bool m_isErrorAlertPresenting = false;
    QString m_errorText;
    QString m_errorTitle = QStringLiteral("Alert.ExtractingZIP.Error.Title");
};
