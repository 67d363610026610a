#include "Blocksmith/MoreListRows.h"

QUrl MoreListRows::repositoryUrl(const QString &githubRepoName)
{
    // No separator is added: the path follows the base address's own "/".
    const QUrl url(QLatin1String(baseAddress) + githubRepoName, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    return url;
}

bool MoreListRows::isPresent(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

QStringList MoreListRows::rows(const QString &githubRepoName, bool hasAttributions)
{
    QStringList list;
    // A path that makes no valid address leaves the row out rather than link nowhere.
    if (repositoryUrl(githubRepoName).isValid())
        list.append(QStringLiteral("repository"));
    if (hasAttributions)
        list.append(QStringLiteral("attributions"));
    return list;
}

void MoreListRows::setGithubRepoName(const QString &name)
{
    if (name == m_githubRepoName)
        return;
    m_githubRepoName = name;
    Q_EMIT changed();
}

void MoreListRows::setAttributionsViewPath(const QVariant &value)
{
    m_attributionsViewPath = value;
    Q_EMIT changed();
}
