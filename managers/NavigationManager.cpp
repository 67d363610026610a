#include "managers/NavigationManager.h"

NavigationManager::NavigationManager(QObject *parent)
    : QObject(parent)
{
}
