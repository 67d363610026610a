#include "managers/PlaylistManager.h"

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
{
}
