#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Puts a new ID3v2 tag in place of a file's old one. The new tag and the bytes that
// followed the old tag (the audio, copied by the kernel) go into a temporary file in
// the same folder, with the old file's owner, mode, extended attributes and access
// ACL; its bytes are made durable, and only then does it replace the original in one
// rename. An interrupted save (a killed process, a power cut) therefore leaves each
// file either old or new, on every file system. A link is followed, so the file it
// points to is replaced and the link stays a link.
//
// A batch writes all its temporary files first, makes them durable together, then
// renames them in: see Replacement and commit().
namespace TagFileWriter {

// How the new files' bytes reach the disk before they replace the old ones.
enum class Durability {
    perFile,    // each file flushes its own data as soon as it is written
    fileSystem, // one flush of each file system for the whole batch (which also
                // waits for every other program's pending writes there)
};
// What a batch of several files uses (perFile); the bench switches it to compare.
Durability batchDurability();
void setBatchDurability(Durability durability);

// A file's new version, written beside it, not yet in its place. Removed again when
// dropped before it was put in place.
class Replacement
{
public:
    Replacement() = default;
    Replacement(Replacement &&other) noexcept;
    Replacement &operator=(Replacement &&other) noexcept;
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement();

    // Writes the new file; "" in *error, or the error's description and an invalid
    // replacement. Refused without touching anything: a missing file, one that is not
    // a regular file, one that no one may write (also for a privileged user), and one
    // whose old tag is damaged or runs past the end of the file. With perFile the new
    // bytes are on disk when this returns.
    static Replacement prepare(const QString &path, const QByteArray &tag, Durability durability, QString *error);

    bool isValid() const { return !m_temporary.isEmpty(); }
    const QString &path() const { return m_path; }

private:
    friend std::vector<QString> commit(std::vector<Replacement *> batch);
    void discard();

    QString m_path;          // as the caller named the file, for messages
    QByteArray m_target;     // the file replaced: the path with every link resolved
    QByteArray m_temporary;  // the new file beside it
    QByteArray m_folder;
    quint64 m_device = 0;
    bool m_durable = false;
};

// Puts the prepared files in place: makes the bytes of those not yet durable reach
// the disk (one flush per file system, then each file's own, which reports its write
// errors), renames each over its original, and flushes each folder once so the
// renames last. For each replacement, in order, "" or the error's description; a
// failed one leaves its original as it was.
std::vector<QString> commit(std::vector<Replacement *> batch);

// One file: prepared, made durable and put in place. "" or the error's description.
QString replaceTag(const QString &path, const QByteArray &tag);

} // namespace TagFileWriter
