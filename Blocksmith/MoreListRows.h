#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Which rows the kit's section of the More list shows, and where the repository row
// leads: the hosting service's base address directly followed by the repository path.
class MoreListRows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString githubRepoName READ githubRepoName WRITE setGithubRepoName NOTIFY changed)
    // Undefined or null: no attributions row.
    Q_PROPERTY(QVariant attributionsViewPath READ attributionsViewPath WRITE setAttributionsViewPath NOTIFY changed)
    Q_PROPERTY(QUrl repositoryUrl READ repositoryUrl NOTIFY changed)
    Q_PROPERTY(bool showsRepositoryRow READ showsRepositoryRow NOTIFY changed)
    Q_PROPERTY(bool showsAttributionsRow READ showsAttributionsRow NOTIFY changed)
    // "repository" and "attributions", in the order the section shows them.
    Q_PROPERTY(QStringList rows READ rows NOTIFY changed)

public:
    static constexpr char baseAddress[] = "https://github.com/";

    using QObject::QObject;

    // The repository's web address, or an invalid URL when base address and path do
    // not form a valid address together.
    static QUrl repositoryUrl(const QString &githubRepoName);
    static bool isPresent(const QVariant &value);
    static QStringList rows(const QString &githubRepoName, bool hasAttributions);

    QString githubRepoName() const { return m_githubRepoName; }
    void setGithubRepoName(const QString &name);
    QVariant attributionsViewPath() const { return m_attributionsViewPath; }
    void setAttributionsViewPath(const QVariant &value);

    QUrl repositoryUrl() const { return repositoryUrl(m_githubRepoName); }
    bool showsRepositoryRow() const { return repositoryUrl().isValid(); }
    bool showsAttributionsRow() const { return isPresent(m_attributionsViewPath); }
    QStringList rows() const { return rows(m_githubRepoName, showsAttributionsRow()); }

Q_SIGNALS:
    void changed();

private:
    QString m_githubRepoName;
    QVariant m_attributionsViewPath;
};
