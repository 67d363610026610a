#include "tags/TagSaver.h"

#include "model/Text.h"
#include "platform/ImageCodec.h"
#include "tags/DecimalNumber.h"
#include "tags/Id3v23Serializer.h"
#include "tags/TagMerge.h"
#include "tags/Tokens.h"

#include <algorithm>

namespace {

// Whether an edit leaves a field as this file shows it: none (each file keeps its
// own), or the text this file's own read showed, though the batch's files differed
// in how they held it ("3", "03", "3/12").
bool leftAsShown(const std::optional<QString> &edited, const std::optional<QString> &shown)
{
    return !edited || (shown && Text::equal(*edited, *shown));
}

struct TextField
{
    std::optional<QString> Tag::*edited;
    std::optional<QString> TagSnapshot::*old;
    QStringList TagTextValues::*values;
    std::optional<TagFrame> TagFieldFrames::*frame;
    std::optional<TextValues> Id3v23Frames::*written;
};

constexpr TextField kTextFields[] = {
    {&Tag::title, &TagSnapshot::title, &TagTextValues::title, &TagFieldFrames::title, &Id3v23Frames::title},
    {&Tag::artist, &TagSnapshot::artist, &TagTextValues::artist, &TagFieldFrames::artist, &Id3v23Frames::artist},
    {&Tag::album, &TagSnapshot::album, &TagTextValues::album, &TagFieldFrames::album, &Id3v23Frames::album},
    {&Tag::albumArtist, &TagSnapshot::albumArtist, &TagTextValues::albumArtist, &TagFieldFrames::albumArtist,
     &Id3v23Frames::albumArtist},
    {&Tag::composer, &TagSnapshot::composer, &TagTextValues::composer, &TagFieldFrames::composer, &Id3v23Frames::composer},
};

// One of the five token fields. Left as shown, its old frame is written back as it
// was, unless a value holds a token: then every value is written anew with the token
// replaced. An edited text is one value, tokens replaced.
void setText(Id3v23Frames &frames, const TextField &field, const Tag &edited, const Tag &shown, const TagSnapshot &old,
             const FSFile &file)
{
    const std::optional<QString> &typed = edited.*field.edited;
    const std::optional<QString> &was = old.*field.old;
    if (leftAsShown(typed, shown.*field.edited) && was) {
        QStringList values = old.values.*field.values;
        if (values.isEmpty())
            values = {*was};
        QStringList replaced;
        for (const QString &value : std::as_const(values))
            replaced.append(Tokens::replaceTokens(value, file));
        const std::optional<TagFrame> &frame = old.fieldFrames.*field.frame;
        if (frame && replaced == values)
            frames.kept.*field.frame = frame;
        else
            frames.*field.written = TextValues(replaced);
        return;
    }
    if (typed)
        frames.*field.written = Tokens::replaceTokens(*typed, file);
}

bool startsWith(const QByteArray &bytes, const char *magic, qsizetype size)
{
    return bytes.startsWith(QByteArrayView(magic, size));
}

std::optional<TagPosition> position(const std::optional<TagSaver::PartOfTotalFrame> &frame)
{
    if (!frame || !frame->part)
        return std::nullopt;
    return TagPosition{*frame->part, std::nullopt};
}

} // namespace

namespace TagSaver {

std::optional<YearFrame> yearFrame(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return YearFrame{DecimalNumber::parse(*text)};
}

std::optional<PartOfTotalFrame> partOfTotalFrame(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return PartOfTotalFrame{DecimalNumber::parse(*text)};
}

std::optional<EncodedPicture> attachedPictureFrame(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty() || !ImageCodec::canDecode(*bytes))
        return std::nullopt;
    // JPEG and PNG go in as the file's own bytes, whatever their size: re-encoding
    // would only grow them or lose detail. Other formats become PNG.
    if (startsWith(*bytes, "\x89PNG\r\n\x1A\n", 8))
        return EncodedPicture{QStringLiteral("image/png"), *bytes};
    if (startsWith(*bytes, "\xFF\xD8\xFF", 3))
        return EncodedPicture{QStringLiteral("image/jpeg"), *bytes};
    if (auto png = ImageCodec::toPng(*bytes))
        return EncodedPicture{QStringLiteral("image/png"), *png};
    if (auto jpeg = ImageCodec::toJpeg(*bytes, 100))
        return EncodedPicture{QStringLiteral("image/jpeg"), *jpeg};
    return std::nullopt;
}

PreparedTag prepare(const Tag &tag)
{
    return {tag, attachedPictureFrame(tag.albumArt)};
}

Id3v23Frames buildFrames(const FSFile &file, const PreparedTag &edited, const TagSnapshot &old)
{
    const Tag &e = edited.tag;
    const Tag shown = Tag::from(TagMerge::fieldValues(old));
    const TagFieldFrames &oldFrames = old.fieldFrames;
    Id3v23Frames frames;
    for (const TextField &field : kTextFields)
        setText(frames, field, e, shown, old, file);

    // The other fields, left as shown, keep their old frames too; where a snapshot has
    // none, the old value is written. An edit is written by the field's own rule.
    if (!leftAsShown(e.year, shown.year))
        frames.year = yearFrame(e.year)->value; // a text that is no number removes the year
    else if (oldFrames.year)
        frames.kept.year = oldFrames.year;
    else
        frames.year = old.year;

    // An edited track or disc is its part alone; a cleared or unreadable one removes
    // the value.
    if (!leftAsShown(e.track, shown.track))
        frames.track = position(partOfTotalFrame(Tokens::replaceTokens(*e.track, file)));
    else if (oldFrames.track)
        frames.kept.track = oldFrames.track;
    else
        frames.track = old.track;
    if (!leftAsShown(e.discNumber, shown.discNumber))
        frames.disc = position(partOfTotalFrame(e.discNumber));
    else if (oldFrames.disc)
        frames.kept.disc = oldFrames.disc;
    else
        frames.disc = old.disc;

    // Every genre of the frame, numbers included, when left as shown.
    const bool genreLeft = leftAsShown(e.genre, shown.genre);
    if (genreLeft && oldFrames.genre)
        frames.kept.genre = oldFrames.genre;
    else if (genreLeft && old.genre && old.genre->description)
        frames.genre = Id3v23Serializer::genreText(*old.genre);
    else if (e.genre)
        frames.genre = *e.genre;

    // The picture this file's read showed counts as no choice (a batch whose files
    // agree shows theirs): the old front cover stays as it was, bytes, type and
    // description, and so does a file without one.
    const TagPicture *own = old.albumArt();
    const bool chosen = edited.frontCover && !(own && edited.tag.albumArt == own->data);
    frames.otherFrames = old.otherFrames;
    const auto oldFront = std::find_if(frames.otherFrames.begin(), frames.otherFrames.end(), [](const TagFrame &f) {
        return f.id == "APIC" && f.pictureType == kFrontCoverPictureType;
    });
    if (oldFront != frames.otherFrames.end()) {
        if (!chosen)
            frames.keptFrontCover = *oldFront;
        frames.otherFrames.erase(oldFront);
    } else if (!chosen && old.picture(kFrontCoverPictureType)) {
        const TagPicture *front = old.picture(kFrontCoverPictureType);
        frames.frontCover = EncodedPicture{front->mimeType, front->data}; // read without its frame
    }
    if (chosen)
        frames.frontCover = edited.frontCover;
    return frames;
}

} // namespace TagSaver
