#include "managers/MediaPlayerManager.h"

MediaPlayerManager::MediaPlayerManager(QObject *parent)
    : QObject(parent)
{
}
