#include "platform/qt/PortalFilePicker.h"

#include "platform/PosixFiles.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QWindow>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// A filter as the portal takes it: a label and its patterns, (sa(us)), where a
// pattern is (0, glob).
struct PortalPattern {
    uint kind = 0;
    QString pattern;
};
struct PortalFilter {
    QString label;
    QList<PortalPattern> patterns;
};

} // namespace

Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const PortalPattern &p)
{
    argument.beginStructure();
    argument << p.kind << p.pattern;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalPattern &p)
{
    argument.beginStructure();
    argument >> p.kind >> p.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &f)
{
    argument.beginStructure();
    argument << f.label << f.patterns;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &f)
{
    argument.beginStructure();
    argument >> f.label >> f.patterns;
    argument.endStructure();
    return argument;
}

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalPattern>();
        qDBusRegisterMetaType<QList<PortalPattern>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    (void)registered;
}

// "x11:XID" lets the portal put its dialog over our window; other platforms would
// need the window exported first, and an empty text is allowed.
QString parentWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    QWindow *window = QGuiApplication::focusWindow();
    if (!window && !QGuiApplication::topLevelWindows().isEmpty())
        window = QGuiApplication::topLevelWindows().first();
    return window ? QStringLiteral("x11:") + QString::number(window->winId(), 16) : QString();
}

// The portal names the Request object after the caller's unique bus name and the
// token the caller chose, so the answer can be listened for before the call is made.
QString newToken()
{
    static quint64 count = 0;
    return QStringLiteral("sonvale%1_%2").arg(++count).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}
QString expectedHandle(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

std::unique_ptr<SystemFilePick> PortalFilePicker::start(const FilePickerOptions &options)
{
    return std::make_unique<PortalFilePick>(options);
}

void PortalFilePicker::install()
{
    SystemFilePicker::install(std::make_shared<PortalFilePicker>());
}

PortalFilePick::PortalFilePick(const FilePickerOptions &options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Never from inside start(): the caller connects to the signals first.
        QMetaObject::invokeMethod(this, [this] {
            finish();
            Q_EMIT unavailable();
        }, Qt::QueuedConnection);
        return;
    }
    registerTypes();
    const QString token = newToken();
    listen(expectedHandle(bus, token));

    QList<PortalFilter> filters;
    for (const FilePickerOptions::Filter &filter : options.filters) {
        PortalFilter f{filter.label, {}};
        for (const QString &pattern : filter.patterns)
            f.patterns.append({0, pattern});
        filters.append(f);
    }
    QVariantMap portalOptions{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("modal"), true},
        {QStringLiteral("multiple"), false},
        {QStringLiteral("directory"), options.folders},
    };
    if (!options.acceptLabel.isEmpty())
        portalOptions.insert(QStringLiteral("accept_label"), options.acceptLabel);
    if (!filters.isEmpty())
        portalOptions.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
    if (!options.startFolder.isEmpty()) {
        // A path's own bytes, NUL-terminated.
        const QByteArray folder = PosixFiles::nativePath(options.startFolder);
        if (!folder.isEmpty())
            portalOptions.insert(QStringLiteral("current_folder"), QByteArray(folder.constData(), folder.size() + 1));
    }

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kFileChooser, QStringLiteral("OpenFile"));
    call << parentWindow() << options.title << portalOptions;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalFilePick::called);
}

PortalFilePick::~PortalFilePick()
{
    if (m_done || !QCoreApplication::instance())
        return;
    stopListening();
    // The dialog goes with the one who asked for it. Sent, not waited for.
    if (!m_handle.isEmpty())
        QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(kService, m_handle, kRequest, QStringLiteral("Close")));
}

void PortalFilePick::called(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    if (m_done)
        return;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        // No portal, no file chooser in it, or a refusal: the caller's own picker.
        finish();
        Q_EMIT unavailable();
        return;
    }
    // Portals older than the handle token choose a path of their own.
    const QString handle = reply.value().path();
    if (handle != m_handle) {
        stopListening();
        listen(handle);
    }
}

void PortalFilePick::listen(const QString &handle)
{
    m_handle = handle;
    m_listening = QDBusConnection::sessionBus().connect(kService, handle, kRequest, QStringLiteral("Response"), this,
                                                        SLOT(onResponse(uint, QVariantMap)));
}

void PortalFilePick::stopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    QDBusConnection::sessionBus().disconnect(kService, m_handle, kRequest, QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
}

void PortalFilePick::finish()
{
    m_done = true;
    stopListening();
}

void PortalFilePick::onResponse(uint response, const QVariantMap &results)
{
    if (m_done)
        return;
    finish();
    // 0: chosen; 1: cancelled by the user; 2: ended some other way (the dialog was
    // closed): both of the last leave the caller as it was.
    if (response != 0) {
        Q_EMIT cancelled();
        return;
    }
    QList<QUrl> urls;
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    for (const QString &uri : uris)
        urls.append(QUrl(uri));
    Q_EMIT picked(urls);
}
