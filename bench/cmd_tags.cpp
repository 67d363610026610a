// sonvale-bench tags-read / tags-save: the tag editor's load and save over real files,
// without a window, so each can be timed beside the common command-line taggers.
#include "bench/BenchCommand.h"
#include "platform/FileHandle.h"
#include "platform/WorkThreads.h"
#include "platform/qt/QtImageCodec.h"
#include "tageditor/TagEditorModel.h"
#include "tags/TagFileWriter.h"
#include "tags/TagJournal.h"
#include "tags/TagTemporaries.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QList<FSFile> filesFrom(const QStringList &paths)
{
    QList<FSFile> files;
    for (const QString &given : paths)
        files.append(BenchCommand::fileArgument(given, FileType::audio));
    return files;
}

// The merged Tag as one object: a field that is none is null, album art its byte count.
void printTag(const Tag &tag)
{
    const auto text = [](const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(); };
    Json json;
    json["albumArt"] = tag.albumArt ? Json(tag.albumArt->size()) : Json();
    json["title"] = text(tag.title);
    json["artist"] = text(tag.artist);
    json["album"] = text(tag.album);
    json["albumArtist"] = text(tag.albumArtist);
    json["year"] = text(tag.year);
    json["track"] = text(tag.track);
    json["genre"] = text(tag.genre);
    json["composer"] = text(tag.composer);
    json["discNumber"] = text(tag.discNumber);
    const std::string out = json.dump() + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void load(TagEditorModel &model)
{
    QEventLoop loop;
    QObject::connect(&model, &TagEditorModel::isInitialLoadCompletedChanged, &loop, &QEventLoop::quit);
    model.initialLoad();
    if (!model.isInitialLoadCompleted())
        loop.exec();
}

int usage(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    return 2;
}

// SONVALE_BENCH_KILL_AT=STEP:N (STEP: halfWritten, written, flushed, replacing) kills
// the save with SIGKILL the Nth time any file reaches that step, as a power cut or an
// out-of-memory kill there would: the kill loop's way to a torn file. Only this
// command reads it.
bool killAtChosenStep()
{
    const QString spec = qEnvironmentVariable("SONVALE_BENCH_KILL_AT");
    if (spec.isEmpty())
        return true;
    using TagFileWriter::Step;
    const QHash<QString, Step> steps{{QStringLiteral("halfWritten"), Step::halfWritten},
                                     {QStringLiteral("written"), Step::written},
                                     {QStringLiteral("flushed"), Step::flushed},
                                     {QStringLiteral("replacing"), Step::replacing}};
    const QStringList parts = spec.split(u':');
    bool ok = false;
    const int nth = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
    if (!ok || nth < 1 || !steps.contains(parts[0]))
        return false;
    const Step at = steps.value(parts[0]);
    auto reached = std::make_shared<std::atomic<int>>(0);
    TagFileWriter::setStepHook([at, nth, reached](Step step, const QString &) {
        if (step == at && ++*reached == nth)
            std::raise(SIGKILL);
        return 0;
    });
    return true;
}

const BenchCommand tagsRead("tags-read", "tags-read FILE...  (prints the merged tag as JSON; exit 0 when every file was read)",
                            [](const QStringList &args) {
    if (args.isEmpty())
        return usage("tags-read: no files");
    QtImageCodec::install();
    TagEditorModel model(filesFrom(args));
    load(model);
    printTag(model.tagData());
    // A file whose read failed has no tag in the model (an untagged one has its new one).
    for (const FSFile &file : model.files()) {
        if (!model.tags().contains(file.path))
            return 1;
    }
    return 0;
});

// What the program does at start-up for saves a kill stopped; prints one line of counts.
const BenchCommand tagsRecover("tags-recover", "tags-recover  (settles the journals of interrupted saves)", [](const QStringList &args) {
    if (!args.isEmpty())
        return usage("tags-recover: no arguments");
    const int temporaries = TagTemporaries::removeLeft();
    const TagJournal::Recovery done = TagJournal::recover();
    std::printf("restored %d, completed %d, untouched %d, not applied %d, kept %d, damaged %d, new files removed %d\n",
                done.restored, done.completed, done.untouched, done.notApplied, done.kept, done.damaged, temporaries);
    return done.kept == 0 && done.damaged == 0 ? 0 : 1;
});

const BenchCommand tagsSave(
    "tags-save",
    "tags-save [--FIELD VALUE]... [--durability fileSystem|perFile] [--threads N] FILE...  (FIELD: title, artist, album, albumArtist, "
    "year, track, genre, composer, discNumber, albumArt PATH; exit 0 when every file was written)",
    [](const QStringList &args) {
        const QHash<QString, std::optional<QString> Tag::*> fields{
            {QStringLiteral("title"), &Tag::title},           {QStringLiteral("artist"), &Tag::artist},
            {QStringLiteral("album"), &Tag::album},           {QStringLiteral("albumArtist"), &Tag::albumArtist},
            {QStringLiteral("year"), &Tag::year},             {QStringLiteral("track"), &Tag::track},
            {QStringLiteral("genre"), &Tag::genre},           {QStringLiteral("composer"), &Tag::composer},
            {QStringLiteral("discNumber"), &Tag::discNumber},
        };
        QList<std::pair<std::optional<QString> Tag::*, QString>> edits;
        std::optional<QByteArray> albumArt;
        qsizetype i = 0;
        while (i < args.size() && args[i].startsWith(QStringLiteral("--"))) {
            if (args[i] == QStringLiteral("--")) {
                ++i;
                break;
            }
            const QString field = args[i].mid(2);
            if (i + 1 >= args.size())
                return usage("tags-save: a field without a value");
            if (field == QStringLiteral("threads")) {
                WorkThreads::pool()->setMaxThreadCount(std::max(1, args[i + 1].toInt()));
            } else if (field == QStringLiteral("durability")) {
                if (args[i + 1] == QStringLiteral("perFile"))
                    TagFileWriter::setBatchDurability(TagFileWriter::Durability::perFile);
                else if (args[i + 1] == QStringLiteral("fileSystem"))
                    TagFileWriter::setBatchDurability(TagFileWriter::Durability::fileSystem);
                else
                    return usage("tags-save: durability is fileSystem or perFile");
            } else if (field == QStringLiteral("albumArt")) {
                const FileHandle handle = FileHandle::openRegularFile(args[i + 1]);
                QFile picture;
                if (!handle.isValid() || !picture.open(handle.fd(), QIODevice::ReadOnly))
                    return usage("tags-save: the album art file cannot be read");
                albumArt = picture.readAll();
            } else if (fields.contains(field)) {
                edits.append({fields.value(field), args[i + 1]});
            } else {
                return usage("tags-save: unknown field");
            }
            i += 2;
        }
        if (i >= args.size())
            return usage("tags-save: no files");
        if (!killAtChosenStep())
            return usage("tags-save: SONVALE_BENCH_KILL_AT is STEP:N (halfWritten, written, flushed or replacing)");

        QtImageCodec::install();
        TagEditorModel model(filesFrom(args.mid(i)));
        load(model);
        Tag tag = model.tagData();
        for (const auto &[field, value] : edits)
            tag.*field = value;
        if (albumArt)
            tag.albumArt = albumArt;
        model.setTagData(tag);

        QEventLoop loop;
        QObject::connect(&model, &TagEditorModel::saveStateChanged, &loop, [&] {
            if (model.saveState() == SaveState::saved)
                loop.quit();
        });
        model.save();
        if (model.saveState() != SaveState::saved)
            loop.exec();
        printTag(model.tagData());
        return model.failedFiles().isEmpty() ? 0 : 1;
    });

} // namespace
