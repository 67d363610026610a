#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Pictures that exist only in memory (a cover about to be written, picked but not yet
// saved), held under a key so the image provider can decode them off the interface
// thread like any file. Each hold gets a new key, so a cached decode of earlier
// bytes is never shown for later ones. Any thread.
namespace PictureMemory {

QString hold(const QByteArray &bytes);
void release(const QString &key);
std::optional<QByteArray> find(const QString &key);

} // namespace PictureMemory
