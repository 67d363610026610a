#pragma once

#include "model/FSFile.h"
#include "platform/IdleInhibitor.h"

#include <QObject>
#include <QPointer>
#include <functional>

class FilesystemManager;
class FolderScreen;

// One extraction a folder screen started. It holds the device awake from its start
// until the extraction completes, fails or is cancelled, hears the file manager's
// callbacks (it is their context) and passes them on to its screen only while that
// screen exists: the user may leave the screen while the archive is extracted, and a
// screen of the same folder may show it again.
//
// It lives, as a child of the file manager, until the file manager is done with the
// extraction, and until then no other extraction into the same folder starts; at
// exit it goes with the file manager and lets the device sleep again.
class ExtractionJob : public QObject
{
    Q_OBJECT

public:
    // Starts extracting `archive` for `screen`; nullptr, starting nothing, when an
    // extraction into the same folder is still running.
    static ExtractionJob *start(FilesystemManager *manager, const FSFile &archive, FolderScreen *screen);
    // Whether an extraction into the folder for this archive is still running.
    static bool isRunningFor(const QString &archivePath);
    // That extraction, or nullptr.
    static ExtractionJob *runningFor(const QString &archivePath);

    ~ExtractionJob() override;

    // Between the start and the completion, failure or cancel.
    bool isActive() const { return !m_ended; }
    bool holdsInhibition() const { return m_inhibition.isHeld(); }
    // Stops the extraction: nothing more of it reaches the screen but the completion
    // that may already be on its way, which only lists the folder again.
    void cancel();
    // What the extraction reports goes to `screen` from now on; the screen that
    // showed it before lets its card go.
    void showOn(FolderScreen *screen);

private:
    ExtractionJob(FilesystemManager *manager, QString destination, FolderScreen *screen);
    void progressChanged();
    void failed(const QString &message);
    void completed();
    void end();
    void managerDone();
    void forget();

    QPointer<FolderScreen> m_screen;
    const QString m_destination;
    IdleInhibition m_inhibition;
    std::function<void()> m_cancel;
    bool m_ended = false;
    bool m_cancelled = false;
};
