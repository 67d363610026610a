#include "platform/FileNames.h"

#include <QRandomGenerator>

#include <cstring>

namespace {

const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

template <typename Text>
Text numbered(const Text &name, const Text &suffix)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

} // namespace

namespace FileNames {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray alternate(const QByteArray &name, int n)
{
    return numbered(name, ' ' + QByteArray::number(n));
}

QString alternate(const QString &name, int n)
{
    return numbered(name, QLatin1Char(' ') + QString::number(n));
}

QByteArray randomLetters(int count)
{
    QByteArray letters;
    letters.reserve(count);
    for (int i = 0; i < count; ++i)
        letters.append(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return letters;
}

bool areRandomLetters(const char *text, int count)
{
    for (int i = 0; i < count; ++i) {
        if (text[i] == '\0' || !std::strchr(kLetters, text[i]))
            return false;
    }
    return true;
}

} // namespace FileNames
