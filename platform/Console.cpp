#include "platform/Console.h"

#include <QList>
#include <QMutex>
#include <algorithm>
#include <cstdio>

namespace {
QMutex g_mutex;
Console::Sink g_sink;

// Most lines need no escaping at all (a folder listing prints one per folder).
bool isPlain(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return c < 0x20 || c == 0x7f || c == u'"' || c == u'\\' || QChar::isSurrogate(c);
    });
}
} // namespace

namespace Console {

QString debugForm(const QString &text)
{
    if (isPlain(text))
        return QLatin1Char('"') + text + QLatin1Char('"');

    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    const QList<uint> scalars = text.toUcs4();
    for (const uint u : scalars) {
        const char32_t c = u;
        switch (c) {
        case U'"': out += QLatin1String("\\\""); break;
        case U'\\': out += QLatin1String("\\\\"); break;
        case U'\n': out += QLatin1String("\\n"); break;
        case U'\r': out += QLatin1String("\\r"); break;
        case U'\t': out += QLatin1String("\\t"); break;
        case U'\0': out += QLatin1String("\\0"); break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
            else
                out += QString::fromUcs4(&c, 1);
        }
    }
    out += QLatin1Char('"');
    return out;
}

void printLine(const QString &text)
{
    QMutexLocker lock(&g_mutex);
    if (g_sink) {
        g_sink(text);
        return;
    }
    const QByteArray line = debugForm(text).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void printLines(const QStringList &texts)
{
    printLines(texts.size(), [&](qsizetype i) { return texts[i]; });
}

void printLines(qsizetype count, const std::function<QString(qsizetype)> &line)
{
    QMutexLocker lock(&g_mutex);
    if (g_sink) {
        for (qsizetype i = 0; i < count; ++i)
            g_sink(line(i));
        return;
    }
    // Written in pieces of a few pages while the lock is held, in order.
    constexpr qsizetype piece = 32 * 1024;
    QByteArray out;
    out.reserve(piece + 1024);
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = line(i);
        if (isPlain(text)) {
            out += '"';
            out += text.toUtf8();
            out += "\"\n";
        } else {
            out += debugForm(text).toUtf8();
            out += '\n';
        }
        if (out.size() >= piece || i + 1 == count) {
            std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
            out.resize(0); // keeps the buffer
        }
    }
    std::fflush(stderr);
}

Sink setSink(Sink sink)
{
    QMutexLocker lock(&g_mutex);
    Sink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

} // namespace Console
