#pragma once

#include "common/TemporaryFolder.h"
#include "managers/MediaPlayerManager.h"
#include "platform/FakeAudioPlayer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>

// A manager over the fake player and the in-memory centres, with the services at hand.
struct PlaybackRig
{
    explicit PlaybackRig(PlaybackServices services = {});
    ~PlaybackRig() { settle(); } // no refresh may outlive the folder it reads

    std::shared_ptr<FakeAudioPlayerFactory> players;
    PlaybackServices services;
    std::unique_ptr<MediaPlayerManager> manager;
    TemporaryFolder directory;

    // An audio file in the rig's own folder, created when missing as untagged MPEG
    // audio (so looking for its tag or artwork finds none and prints nothing).
    FSFile file(const QString &name, const QString &extension = QStringLiteral("mp3"));
    QString folder() const { return directory.path(); }

    // The held player as the fake it is; null when none is held.
    FakeAudioPlayer *player() const;
    // Waits until every refresh started so far has published or given up.
    static void settle();
};

// An audio file value as a folder listing makes it: "/music/<name>.<extension>".
FSFile audioFile(const QString &name, const QString &extension = QStringLiteral("mp3"),
    const QString &folder = QStringLiteral("/music"));

// Tiny media files, built byte by byte.
namespace Fixture {

QByteArray wav(int milliseconds, const QByteArray &id3Chunk = {});
// MPEG-1 Layer III frames of silence (32 kbit/s, 44.1 kHz, mono).
QByteArray mp3Frames(int milliseconds);

struct Id3Picture
{
    QByteArray data;
    QByteArray mime = "image/png";
};
// An ID3v2 tag of the given major version (2, 3 or 4) holding text frames (by their
// version 2.3/2.4 identifiers, translated for version 2) and pictures.
QByteArray id3Tag(int version, const QList<std::pair<QByteArray, QString>> &texts,
    const QList<Id3Picture> &pictures = {});
// A minimal MP4 file whose metadata holds a "covr" item with these pictures.
QByteArray m4aWithCovers(const QList<QByteArray> &covers);
QByteArray png(int size = 4);

bool write(const QString &path, const QByteArray &data);

} // namespace Fixture

// Drives a rig by a script of commands separated by ";":
//   add A B ...      playLast of each file        playNow X    play(X, addToQueue: true)
//   tap B            play(entry B, false)         play, pause, next, prev, clear
//   playNext X       playLast X                   repeat none|single|all
//   seek 12.5        seek(to:)                    fail B       opening B's file fails with "no B"
//   end              the held player's file ends  decodeError  the held player fails while playing
//   delete 0,2       deleteQueueEntries           move 0,1>3   moveQueueEntries
//   restore B        opening B's file works again
//   interrupt        an interruption begins       interruptEnd [OPTIONS]  it ends (should resume unless OPTIONS given)
// Files are the rig's own (PlaybackRig::file).
namespace PlaybackScript {
void run(PlaybackRig &rig, const QString &script);
// The first queue entry with that name.
const FSFile &entry(const MediaPlayerManager &manager, const QString &name);
} // namespace PlaybackScript
