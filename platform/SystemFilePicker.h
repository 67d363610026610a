#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

// The desktop's own file picker, where the session offers one. The session
// implementation (platform/qt/PortalFilePicker) installs itself at start-up; without
// one, callers show a picker of their own.
struct FilePickerOptions
{
    struct Filter {
        QString label;
        QStringList patterns; // "*.[pP][nN][gG]"
    };
    QString title;
    QString acceptLabel;
    bool folders = false; // folders instead of files
    QList<Filter> filters;
    QString startFolder; // a plain path; empty for the picker's own choice
};

// One pick while it runs. Exactly one of its signals follows, on the main thread and
// never from inside start(). Destroying it ends the pick (the desktop's dialog closes)
// and nothing follows.
class SystemFilePick : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // What the user chose, as local file URLs (one, single selection).
    void picked(const QList<QUrl> &urls);
    // The user cancelled, or the desktop closed its picker.
    void cancelled();
    // No picker could be shown: the session has none, or it refused the request.
    void unavailable();
};

class SystemFilePicker
{
public:
    virtual ~SystemFilePicker() = default;

    // Starts a pick; the pick is the caller's.
    virtual std::unique_ptr<SystemFilePick> start(const FilePickerOptions &options) = 0;

    // The picker in use; null when there is none.
    static std::shared_ptr<SystemFilePicker> current();
    // Returns the previous one (tests put theirs back); null for none.
    static std::shared_ptr<SystemFilePicker> install(std::shared_ptr<SystemFilePicker> picker);
};
