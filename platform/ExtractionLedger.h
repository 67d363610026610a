#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSet>

// What one extraction call has written into its destination folder (paths below
// it), across its attempts. A later attempt may replace these, and only these: a
// file that was there before the extraction is never replaced.
class ExtractionLedger
{
public:
    // Everything written so far becomes replaceable by the attempt that starts.
    void beginAttempt();
    // True the first time in this attempt that `path` is claimed and it was written
    // by an earlier attempt; the caller may then replace it.
    bool claim(const QByteArray &path);
    void recordWritten(const QByteArray &path);
    void forget(const QByteArray &path);

private:
    QMutex m_mutex;
    QSet<QByteArray> m_written;
    QSet<QByteArray> m_replaceable;
};
