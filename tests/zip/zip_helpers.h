#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>

// Archives built byte by byte, so a test controls what no archiver would write:
// raw name bytes, the UTF-8 flag, symbolic links, wrong checksums.
struct ZipEntrySpec {
    QByteArray name;
    QByteArray data;
    bool deflate = true;
    bool utf8Flag = false;
    unsigned unixMode = 0100644; // S_IFLNK | 0777 for a link (data is the target); S_IFDIR for a folder
    bool wrongChecksum = false;
};

QByteArray buildZip(const QList<ZipEntrySpec> &entries);
// The archive with an archive comment; the end record states `statedLength`
// (-1: the comment's real length).
QByteArray withComment(QByteArray zip, const QByteArray &comment, int statedLength = -1);
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Every item below `root`: "path" for files, "path/" for folders, "path@target" for
// links; sorted.
QStringList tree(const QString &root);

// Pseudo-random bytes (incompressible) or text-like bytes (compressible), repeatable.
QByteArray noiseBytes(qsizetype size, unsigned seed);
QByteArray textBytes(qsizetype size, unsigned seed);

// Console lines collected from any thread (the extraction prints from its worker).
class ThreadSafeConsole
{
public:
    ThreadSafeConsole();
    ~ThreadSafeConsole();
    QStringList lines() const;
    int count(const QString &line) const;
    bool waitFor(const QString &line, int timeoutMs, bool processEvents = true) const;

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    std::function<void(const QString &)> m_previous;
};

// Everything the extraction callbacks delivered, in order: "progress", "error",
// "completion", with the fraction seen at each progress call.
struct ExtractionLog {
    QStringList events;
    QList<double> fractions;
    QString error;
    bool allOnMainThread = true;
    bool finished() const { return events.contains(QLatin1String("error")) || events.contains(QLatin1String("completion")); }
};
