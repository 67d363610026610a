#pragma once

#include "managers/NavigationPath.h"

#include <QObject>

// The two navigation paths: the Files stack and the More sheet's stack. Nothing
// stores them; every run starts with both empty.
class NavigationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(NavigationPath *filesTabPath READ filesTabPath CONSTANT)
    Q_PROPERTY(NavigationPath *moreTabPath READ moreTabPath CONSTANT)

public:
    explicit NavigationManager(QObject *parent = nullptr);

    NavigationPath *filesTabPath() { return &m_filesTabPath; }
    NavigationPath *moreTabPath() { return &m_moreTabPath; }

private:
    NavigationPath m_filesTabPath;
    NavigationPath m_moreTabPath;
};
