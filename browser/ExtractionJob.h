#pragma once

#include "model/FSFile.h"
#include "platform/IdleInhibitor.h"

#include <QObject>
#include <QPointer>
#include <functional>

class FilesystemManager;

// One extraction a folder screen started. It holds the device awake from its start
// until the extraction completes, fails or is cancelled, hears the file manager's
// callbacks (it is their context) and tells what they say by its signals to the
// screen that shows it, its viewer: the user may leave that screen while the archive
// is extracted, and another screen of the same folder may show it again. A viewer
// connects to the signals, with itself as the context, once showOn() has made it the
// viewer; a viewer that goes takes its connections with it.
//
// It lives, as a child of the file manager, until the file manager is done with the
// extraction, and until then no other extraction into the same folder starts; at
// exit it goes with the file manager and lets the device sleep again.
class ExtractionJob : public QObject
{
    Q_OBJECT

public:
    // Starts extracting `archive`, shown on no viewer yet; nullptr, starting nothing,
    // when an extraction into the same folder is still running. Nothing is reported
    // before the event loop turns, so that the screen that started it can show it.
    static ExtractionJob *start(FilesystemManager *manager, const FSFile &archive);
    // Whether an extraction into the folder for this archive is still running.
    static bool isRunningFor(const QString &archivePath);
    // That extraction, or nullptr.
    static ExtractionJob *runningFor(const QString &archivePath);

    ~ExtractionJob() override;

    // Between the start and the completion, failure or cancel.
    bool isActive() const { return !m_ended; }
    bool holdsInhibition() const { return m_inhibition.isHeld(); }
    // Stops the extraction: nothing more of it is reported but the completion that
    // may already be on its way (completedAfterCancel()).
    void cancel();
    // Whether `viewer` is the one its signals are for.
    bool isShownOn(const QObject *viewer) const { return m_viewer == viewer; }
    // The signals are for `viewer` from now on, which connects to them after this:
    // the viewer before hears released() and, disconnected, nothing more.
    void showOn(QObject *viewer);

Q_SIGNALS:
    // The file manager's extractionProgress() moved on (only while active).
    void progressChanged();
    // The extraction failed, with the description for the error alert.
    void failed(const QString &message);
    // Every file is written.
    void completed();
    // The extraction finished before a cancel took: what it wrote is in the folder.
    void completedAfterCancel();
    // The viewer's card for this job goes: the work has stopped, or another viewer
    // shows the job now.
    void released();

private:
    ExtractionJob(FilesystemManager *manager, QString destination);
    void reportProgress();
    void reportFailure(const QString &message);
    void reportCompletion();
    void end();
    void managerDone();
    void forget();

    QPointer<QObject> m_viewer;
    const QString m_destination;
    IdleInhibition m_inhibition;
    std::function<void()> m_cancel;
    bool m_ended = false;
    bool m_cancelled = false;
};
