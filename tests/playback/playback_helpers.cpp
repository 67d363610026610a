/*
 * Test support for playback. PlaybackRig builds a MediaPlayerManager over services whose audio
 * player factory is a fake, Fixture builds small audio and tag files byte by byte, and
 * PlaybackScript drives the manager from a short command text. A test makes a rig, runs a script
 * such as "add a b; play; next", then calls settle so pool work and queued events finish before it
 * checks state. Files named in scripts are created in the rig's folder on first use, so commands
 * refer to them by name alone.
 */
#include "playback_helpers.h"
#include "platform/WorkThreads.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMetaEnum>
#include <QThreadPool>
#include <QtTest>

PlaybackRig::PlaybackRig(PlaybackServices given)
{
    // The rig keeps this factory in players either way; it is handed to the manager only when the
    // caller gave none.
    players = std::make_shared<FakeAudioPlayerFactory>();
    if (!given.players)
        given.players = players;
    // withDefaults fills in the remaining services before the manager is built from them.
    services = given.withDefaults();
    manager = std::make_unique<MediaPlayerManager>(services);
}

FSFile PlaybackRig::file(const QString &name, const QString &extension)
{
    const FSFile made = audioFile(name, extension, directory.path());
    // A few frames of silence without a tag: the tag reader takes it for an MP3 file
    // and finds nothing to print.
    if (!QFile::exists(made.path))
        Fixture::write(made.path, Fixture::mp3Frames(100));
    return made;
}

FakeAudioPlayer *PlaybackRig::player() const
{
    // Null when the manager has no current player or it is not a fake one.
    return dynamic_cast<FakeAudioPlayer *>(manager->audioPlayer().get());
}

void PlaybackRig::settle()
{
    // Several rounds, because pool work may post events, and handling those events may start more
    // pool work.
    for (int round = 0; round < 3; ++round) {
        WorkThreads::pool()->waitForDone();
        QCoreApplication::processEvents();
    }
}

FSFile audioFile(const QString &name, const QString &extension, const QString &folder)
{
    // Builds the descriptor only; nothing is written to disk. Example: name a, extension mp3 and
    // folder /tmp/x give the path /tmp/x/a.mp3.
    return FSFile{name, extension, folder + QLatin1Char('/') + name + QLatin1Char('.') + extension, FileType::audio, {}};
}

namespace Fixture {

namespace {

void le32(QByteArray &out, quint32 value)
{
    // Least significant byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void le16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

// Most significant byte first, as MP4 atom sizes and ID3v2.3 frame sizes are stored.
QByteArray be32(quint32 value)
{
    QByteArray out;
    for (int i = 3; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// Seven bits per byte with the high bit always clear, as ID3 sizes are stored: 200 becomes 00 00
// 01 48.
QByteArray syncsafe(quint32 value)
{
    QByteArray out;
    for (int i = 3; i >= 0; --i)
        out.append(char((value >> (7 * i)) & 0x7f));
    return out;
}

QByteArray atom(const QByteArray &type, const QByteArray &payload)
{
    // The size counts the 8 header bytes too: a 10-byte payload gives a size of 18.
    return be32(quint32(8 + payload.size())) + type + payload;
}

QByteArray id3Frame(int version, const QByteArray &id, const QByteArray &body)
{
    // Version 2.2 uses three-letter ids; an id outside this table is cut to its first three
    // letters.
    static const QHash<QByteArray, QByteArray> v22{
        {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"APIC", "PIC"}};
    if (version == 2) {
        const quint32 size = quint32(body.size());
        QByteArray out = v22.value(id, id.left(3));
        // Version 2.2 frames have a 3-byte big-endian size and no flag bytes.
        out.append(char(size >> 16)).append(char(size >> 8)).append(char(size));
        return out + body;
    }
    // Versions 3 and 4 use a 4-byte size, syncsafe in 2.4 and plain in 2.3, followed by two zero
    // flag bytes.
    return id + (version == 4 ? syncsafe(quint32(body.size())) : be32(quint32(body.size()))) + QByteArray(2, '\0')
        + body;
}

} // namespace

QByteArray wav(int milliseconds, const QByteArray &id3Chunk)
{
    const quint32 rate = 8000;
    // At 8000 samples per second, 250 ms gives 2000 samples, that is 4000 bytes of 16-bit mono
    // silence.
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    QByteArray body = "WAVE";
    body += "fmt ";
    le32(body, 16);
    le16(body, 1); // PCM
    le16(body, 1); // mono
    le32(body, rate);
    // Byte rate and block align follow from 16-bit mono, two bytes per sample.
    le32(body, rate * 2);
    le16(body, 2);
    le16(body, 16);
    body += "data";
    le32(body, samples * 2);
    body += QByteArray(int(samples * 2), '\0');
    if (!id3Chunk.isEmpty()) {
        body += "id3 ";
        le32(body, quint32(id3Chunk.size()));
        body += id3Chunk;
        // RIFF chunks are padded to an even length; the pad byte is not counted in the chunk's
        // size.
        if (id3Chunk.size() % 2)
            body += '\0';
    }
    QByteArray out = "RIFF";
    // The RIFF size covers everything after its own size field, starting with WAVE.
    le32(out, quint32(body.size()));
    return out + body;
}

QByteArray mp3Frames(int milliseconds)
{
    // 1152 samples a frame at 44.1 kHz; 104 bytes a frame at 32 kbit/s. Side
    // information of zeros decodes to silence.
    const int frames = std::max(1, milliseconds * 441 / 11520);
    const QByteArray frame = QByteArray("\xFF\xFB\x10\xC4", 4) + QByteArray(100, '\0');
    return frame.repeated(frames);
}

QByteArray id3Tag(int version, const QList<std::pair<QByteArray, QString>> &texts, const QList<Id3Picture> &pictures)
{
    QByteArray frames;
    for (const auto &[id, text] : texts) {
        // Version 2.4 in UTF-8, the older ones in UTF-16 with a byte-order mark.
        QByteArray body;
        if (version == 4) {
            // Encoding byte 3 marks UTF-8.
            body = '\3' + text.toUtf8();
        } else {
            // Encoding byte 1 and the FF FE byte-order mark; the text's UTF-16 units follow as
            // they lie in memory, two bytes each.
            body = QByteArray("\1\xFF\xFE", 3);
            body.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }
        frames += id3Frame(version, id, body);
    }
    for (const Id3Picture &picture : pictures) {
        // The leading zero byte is the frame's text encoding.
        QByteArray body = QByteArray(1, '\0');
        // Version 2.2 has a three-character image format where later versions have a
        // null-terminated MIME type.
        body += version == 2 ? QByteArray("PNG") : picture.mime + '\0';
        body += '\3';   // front cover
        body += '\0';   // empty description
        body += picture.data;
        frames += id3Frame(version, "APIC", body);
    }
    // Tag header: ID3, the major version, zero revision and flags, then the syncsafe size of the
    // frames, which leaves out this 10-byte header.
    return QByteArray("ID3") + char(version) + '\0' + '\0' + syncsafe(quint32(frames.size())) + frames;
}

QByteArray m4aWithCovers(const QList<QByteArray> &covers)
{
    QByteArray items;
    for (const QByteArray &cover : covers)
        items += atom("data", be32(14) + be32(0) + cover); // type 14: PNG
    const QByteArray hdlr = atom("hdlr", QByteArray(8, '\0') + "mdirappl" + QByteArray(9, '\0') + '\0');
    // Nesting follows the MP4 layout moov, udta, meta, ilst, covr; meta has 4 zero bytes of
    // version and flags before its children.
    const QByteArray meta = atom("meta", QByteArray(4, '\0') + hdlr + atom("ilst", atom("covr", items)));
    const QByteArray ftyp = atom("ftyp", QByteArray("M4A ") + be32(0) + "M4A mp42isom");
    return ftyp + atom("moov", atom("udta", meta));
}

QByteArray png(int size)
{
    // A solid red square of the given side, PNG-encoded in memory.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // False when the file cannot be opened or not every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace Fixture

namespace PlaybackScript {

const FSFile &entry(const MediaPlayerManager &manager, const QString &name)
{
    // Returns the first entry with that name; when none matches, qFatal ends the test run.
    for (const FSFile &file : manager.queue()) {
        if (file.name == name)
            return file;
    }
    qFatal("no queue entry %s", qPrintable(name));
}

// Comma-separated integers; empty parts are skipped and non-numbers become 0. Example: "0,2,"
// gives 0 and 2.
static QList<int> offsets(const QString &text)
{
    QList<int> list;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list.append(part.toInt());
    return list;
}

void run(PlaybackRig &rig, const QString &script)
{
    MediaPlayerManager &m = *rig.manager;
    // Commands are split at ';' and, after simplified collapses whitespace, into words at single
    // spaces; the first word picks the command and the second is its argument.
    for (const QString &command : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = command.simplified().split(QLatin1Char(' '));
        const QString &verb = words.first();
        // value(1) gives an empty string when the command has no argument.
        const QString argument = words.value(1);
        if (verb == QLatin1String("add")) {
            // add takes any number of names and queues each one at the end.
            for (const QString &name : words.mid(1))
                m.playLast(rig.file(name));
        } else if (verb == QLatin1String("playNow")) {
            m.play(rig.file(argument), true);
        } else if (verb == QLatin1String("tap")) {
            // tap plays an entry already in the queue, found by name rather than created.
            m.play(entry(m, argument), false);
        } else if (verb == QLatin1String("play")) {
            m.play();
        } else if (verb == QLatin1String("pause")) {
            m.pause();
        } else if (verb == QLatin1String("next")) {
            m.skipToNext();
        } else if (verb == QLatin1String("prev")) {
            m.skipToPrevious();
        } else if (verb == QLatin1String("clear")) {
            m.stopAndClearQueue();
        } else if (verb == QLatin1String("playNext")) {
            m.playNext(rig.file(argument));
        } else if (verb == QLatin1String("playLast")) {
            m.playLast(rig.file(argument));
        } else if (verb == QLatin1String("repeat")) {
            // The mode is given by its enum key name; keyToValue returns -1 for an unknown key,
            // which fails the check below, otherwise the mode is cycled until it matches.
            const int wanted = QMetaEnum::fromType<RepeatMode>().keyToValue(argument.toLatin1());
            QVERIFY(wanted >= 0);
            while (int(m.repeatMode()) != wanted)
                m.cycleRepeatMode();
        } else if (verb == QLatin1String("seek")) {
            m.seek(argument.toDouble());
        } else if (verb == QLatin1String("fail")) {
            // Opening this file's path now fails with the message "no " followed by its name;
            // restore lets it open again.
            rig.players->setFailing(rig.file(argument).path, QStringLiteral("no ") + argument);
        } else if (verb == QLatin1String("restore")) {
            rig.players->setOpening(rig.file(argument).path);
        } else if (verb == QLatin1String("interrupt")) {
            // Type 1 begins an interruption; type 0 below ends it, with options defaulting to
            // shouldResume.
            rig.services.interruptions->post({QVariantMap{{InterruptionSource::typeKey, 1u}}});
        } else if (verb == QLatin1String("interruptEnd")) {
            const uint options = argument.isEmpty() ? uint(InterruptionSource::shouldResume) : argument.toUInt();
            rig.services.interruptions->post(
                {QVariantMap{{InterruptionSource::typeKey, 0u}, {InterruptionSource::optionKey, options}}});
        } else if (verb == QLatin1String("end")) {
            // end and decodeError act on the current fake player, which must exist.
            QVERIFY(rig.player());
            rig.player()->finish();
        } else if (verb == QLatin1String("decodeError")) {
            QVERIFY(rig.player());
            rig.player()->fail(QStringLiteral("bad data"));
        } else if (verb == QLatin1String("delete")) {
            m.deleteQueueEntries(offsets(argument));
        } else if (verb == QLatin1String("move")) {
            // The argument has the form "offsets>destination": "0,1>3" moves entries 0 and 1 to
            // position 3.
            const QStringList parts = argument.split(QLatin1Char('>'));
            m.moveQueueEntries(offsets(parts.value(0)), parts.value(1).toInt());
        } else {
            // A failed check returns from run, so the commands after it are skipped.
            QFAIL(qPrintable(QStringLiteral("unknown command ") + command));
        }
    }
}

} // namespace PlaybackScript
