#include "tageditor/AvailableTokens.h"

#include "platform/Bundle.h"

#include <iterator>

namespace {

// Fixed here, not taken from the replacement table, which matches without regard to case.
constexpr std::pair<const char *, const char *> kTokens[] = {
    {"FILENAME", "TagEditor.Tokens.Filename.Description"},
    {"FOLDERNAME", "TagEditor.Tokens.FolderName.Description"},
    {"DASHFRONT", "TagEditor.Tokens.DashFront.Description"},
    {"DASHBACK", "TagEditor.Tokens.DashBack.Description"},
    {"DOTFRONT", "TagEditor.Tokens.DotFront.Description"},
    {"DOTBACK", "TagEditor.Tokens.DotBack.Description"},
    {"TRACKNUMBER", "TagEditor.Tokens.TrackNumber.Description"},
};

} // namespace

int AvailableTokens::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kTokens));
}

QVariant AvailableTokens::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &[name, description] = kTokens[index.row()];
    switch (role) {
    case TokenNameRole: return QString::fromLatin1(name);
    case Qt::DisplayRole:
    case TokenLineRole: return QLatin1Char('%') + QString::fromLatin1(name) + QLatin1Char('%');
    case DescriptionKeyRole: return QString::fromLatin1(description);
    case DescriptionRole: return Bundle::main().localizedString(QString::fromLatin1(description));
    }
    return {};
}

QHash<int, QByteArray> AvailableTokens::roleNames() const
{
    return {{TokenNameRole, "tokenName"},
            {TokenLineRole, "tokenLine"},
            {DescriptionKeyRole, "descriptionKey"},
            {DescriptionRole, "tokenDescription"}};
}
