#include "viewers/LiveTextModels.h"

#include "viewers/CodePayload.h"

QVariant RecognizedTextModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecognizedLine &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return line.text;
    case RectRole:
        return line.rect;
    default:
        return {};
    }
}

QHash<int, QByteArray> RecognizedTextModel::roleNames() const
{
    return {{TextRole, "text"}, {RectRole, "rect"}};
}

QString RecognizedTextModel::allText() const
{
    QStringList texts;
    texts.reserve(m_lines.size());
    for (const RecognizedLine &line : m_lines)
        texts.append(line.text);
    return texts.join(QLatin1Char('\n'));
}

QVariant CodeActionsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecognizedCode &code = m_codes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DisplayTextRole:
        return CodePayload::displayText(code.payload);
    case PayloadRole:
        return code.payload;
    case SymbologyRole:
        return code.symbology;
    case RectRole:
        return code.rect;
    case OpenableRole:
        return CodePayload::openableUrl(code.payload).has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> CodeActionsModel::roleNames() const
{
    return {{PayloadRole, "payload"}, {DisplayTextRole, "displayText"}, {SymbologyRole, "symbology"},
            {RectRole, "rect"}, {OpenableRole, "openable"}};
}

