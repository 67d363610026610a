#pragma once

#include <QObject>
#include <QString>

// The More sheet's state: the stored flag "CloudStoresFiles" as it is now, and the
// move-to-cloud prompt, which opens when that flag turns on while the sheet is shown
// (a model lives exactly as long as the sheet's content; the value it starts with
// opens nothing). The sheet's screens live on NavigationManager.moreTabPath, which
// outlives it.
class MoreScreen : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString githubRepoName READ githubRepoName CONSTANT)
    Q_PROPERTY(bool storeFilesInCloud READ storeFilesInCloud NOTIFY storeFilesInCloudChanged)
    Q_PROPERTY(bool isPendingMoveToiCloudPrompt READ isPendingMoveToiCloudPrompt NOTIFY isPendingMoveToiCloudPromptChanged)

public:
    static constexpr char kStoreFilesInCloudKey[] = "CloudStoresFiles";
    static constexpr char kGithubRepoName[] = "veldrass/Sonvale";

    explicit MoreScreen(QObject *parent = nullptr);

    QString githubRepoName() const { return QString::fromLatin1(kGithubRepoName); }
    bool storeFilesInCloud() const { return m_storeFilesInCloud; }
    bool isPendingMoveToiCloudPrompt() const { return m_isPendingMoveToiCloudPrompt; }

    // The close button of the sheet's list: asks the sheet to close.
    Q_INVOKABLE void close();

    // The prompt's three controls.
    // The close symbol: turns "CloudStoresFiles" off, then closes the prompt.
    Q_INVOKABLE void closeAndTurnOffFileSync();
    // Closes the prompt; the flag stays on.
    Q_INVOKABLE void moveFilesManually();
    // Moving the files for the user is not offered: nothing happens.
    Q_INVOKABLE void moveFilesToCloud() {}

Q_SIGNALS:
    void storeFilesInCloudChanged();
    void isPendingMoveToiCloudPromptChanged();
    void closeRequested();

private:
    void storedValueChanged(const QString &key);
    void setPendingPrompt(bool pending);

    bool m_storeFilesInCloud = false;
    bool m_isPendingMoveToiCloudPrompt = false;
};
