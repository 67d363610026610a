#pragma once

#include <QObject>

namespace StorageLocationNS {
Q_NAMESPACE
// Where a browsed folder lives.
enum class StorageLocation { local, cloud, external };
Q_ENUM_NS(StorageLocation)
} // namespace StorageLocationNS
using StorageLocationNS::StorageLocation;
