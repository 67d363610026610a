#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The screen edge a BarAccessory strip belongs to.
namespace BarAccessoryPlacement {
Q_NAMESPACE
QML_ELEMENT

enum class Placement { top, bottom };
Q_ENUM_NS(Placement)

} // namespace BarAccessoryPlacement
