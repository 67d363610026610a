#include "tageditor/TagFormRows.h"

#include "platform/Bundle.h"
#include "tageditor/TagEditorModel.h"

namespace {

using Kind = TagFieldFilter::Kind;
using Keyboard = TagFormRows::Keyboard;

const std::array<TagFormRows::Row, 9> kRows{{
    {"Tag.Title", &Tag::title, FocusedField::title, Keyboard::standard, Kind::none},
    {"Tag.Artist", &Tag::artist, FocusedField::artist, Keyboard::standard, Kind::none},
    {"Tag.Album", &Tag::album, FocusedField::album, Keyboard::standard, Kind::none},
    {"Tag.AlbumArtist", &Tag::albumArtist, FocusedField::albumArtist, Keyboard::standard, Kind::none},
    {"Tag.Year", &Tag::year, FocusedField::year, Keyboard::numberPad, Kind::year},
    {"Tag.TrackNumber", &Tag::track, FocusedField::trackNumber, Keyboard::numberPad, Kind::trackNumber},
    {"Tag.Genre", &Tag::genre, FocusedField::genre, Keyboard::asciiCapable, Kind::genre},
    {"Tag.Composer", &Tag::composer, FocusedField::composer, Keyboard::standard, Kind::none},
    {"Tag.DiscNumber", &Tag::discNumber, FocusedField::discNumber, Keyboard::numberPad, Kind::discNumber},
}};

Qt::InputMethodHints hints(Keyboard keyboard)
{
    switch (keyboard) {
    case Keyboard::numberPad: return Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText;
    case Keyboard::asciiCapable: return Qt::ImhLatinOnly;
    case Keyboard::standard: break;
    }
    return Qt::ImhNone;
}

} // namespace

const std::array<TagFormRows::Row, 9> &TagFormRows::rows()
{
    return kRows;
}

const TagFormRows::Row &TagFormRows::row(FocusedField field)
{
    return kRows[size_t(rawValue(field))];
}

TagFormRows::TagFormRows(QObject *parent) : QAbstractListModel(parent) {}

void TagFormRows::setEditor(TagEditorModel *editor)
{
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (editor)
        connect(editor, &TagEditorModel::tagDataChanged, this, &TagFormRows::refresh);
    refresh();
}

void TagFormRows::refresh()
{
    const Tag tag = m_editor ? m_editor->tagData() : Tag();
    for (size_t i = 0; i < kRows.size(); ++i) {
        const std::optional<QString> &value = tag.*(kRows[i].field);
        if (value == m_shown[i])
            continue;
        m_shown[i] = value;
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, {TextRole, HasValueRole, PlaceholderRole});
    }
}

int TagFormRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(kRows.size());
}

QVariant TagFormRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = kRows[size_t(index.row())];
    const std::optional<QString> &value = m_shown[size_t(index.row())];
    switch (role) {
    case FieldRole: return rawValue(row.focus);
    case LabelKeyRole: return QString::fromLatin1(row.labelKey);
    case Qt::DisplayRole:
    case LabelRole: return Bundle::main().localizedString(QString::fromLatin1(row.labelKey));
    case TextRole: return value.value_or(QString());
    case HasValueRole: return value.has_value();
    case PlaceholderRole:
        return Bundle::main().localizedString(value ? QString::fromLatin1(row.labelKey) : QStringLiteral("BatchEdit.Keep"));
    case InputMethodHintsRole: return int(hints(row.keyboard));
    }
    return {};
}

QHash<int, QByteArray> TagFormRows::roleNames() const
{
    return {{FieldRole, "field"},
            {LabelKeyRole, "labelKey"},
            {LabelRole, "label"},
            {TextRole, "text"},
            {HasValueRole, "hasValue"},
            {PlaceholderRole, "placeholder"},
            {InputMethodHintsRole, "inputMethodHints"}};
}
