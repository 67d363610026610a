#include "platform/ExtractionLedger.h"

void ExtractionLedger::beginAttempt()
{
    QMutexLocker lock(&m_mutex);
    m_replaceable = m_written;
}

bool ExtractionLedger::claim(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    return m_replaceable.remove(path);
}

void ExtractionLedger::recordWritten(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    m_written.insert(path);
}

void ExtractionLedger::forget(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    m_written.remove(path);
    m_replaceable.remove(path);
}
