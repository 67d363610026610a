#pragma once

#include "platform/PosixFiles.h"

#include <QTemporaryDir>

// A QTemporaryDir that also goes when it holds names that are not UTF-8, which
// QDir cannot name and so cannot remove.
class TemporaryFolder : public QTemporaryDir
{
public:
    using QTemporaryDir::QTemporaryDir;
    ~TemporaryFolder() { PosixFiles::removeItem(path()); }
};
