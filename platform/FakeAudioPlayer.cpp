#include "platform/FakeAudioPlayer.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

void FakeAudioPlayer::setCurrentTime(double seconds)
{
    m_time = std::isfinite(seconds) ? std::clamp(seconds, 0.0, m_duration) : 0.0;
}

void FakeAudioPlayer::finish()
{
    m_playing = false;
    m_time = m_duration;
    notifyFinished(true);
}

void FakeAudioPlayer::fail(const QString &description)
{
    m_playing = false;
    m_failed = true;
    notifyError(description);
}

AudioPlayerOpenResult FakeAudioPlayerFactory::open(const QString &path)
{
    m_attempts.append(path);
    const auto failing = m_failing.constFind(path);
    if (failing != m_failing.cend()) {
        QString description = failing.value();
        if (description.isEmpty())
            description = QStringLiteral("The file “%1” couldn’t be opened.").arg(QFileInfo(path).fileName());
        return {nullptr, description};
    }
    auto player = std::make_shared<FakeAudioPlayer>(path, m_duration);
    m_opened.append(player);
    return {player, {}};
}

void FakeAudioPlayerFactory::setFailing(const QString &path, const QString &description)
{
    m_failing.insert(path, description);
}

std::shared_ptr<FakeAudioPlayer> FakeAudioPlayerFactory::last() const
{
    return m_opened.isEmpty() ? nullptr : m_opened.last().lock();
}

void FakeAudioPlayerFactory::forgetHistory()
{
    m_opened.clear();
    m_attempts.clear();
}
