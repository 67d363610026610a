// Runs the tst_*.qml files of one folder with the application's managers in place,
// inside a sandboxed home. Tests reach the user defaults as SonvaleTest.UserDefaults.
#include "app/ui/SonvaleApp.h"
#include "common/TestSandbox.h"
#include "common/UntaggedMp3.h"
#include "managers/FilesystemManager.h"
#include "platform/PosixFiles.h"
#include "platform/SystemFilePicker.h"
#include "platform/UserDefaults.h"
#include "platform/qt/TextAndCodeAnalyzer.h"
#include "viewers/LiveTextQueue.h"
#include "tags/TagFileReader.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QUrl>
#include <QQmlExtensionPlugin>
#include <QStandardPaths>
#include <QtPlugin>
#include <QtQuickTest>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

// Files for the screens to show, made by the tests ("SonvaleTest" / TestFiles):
// paths are relative to the documents folder ("On My Device").
class TestFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString documents READ documents CONSTANT)
    // Where the pickers should open, as file URLs.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder CONSTANT)

public:
    explicit TestFiles(FilesystemManager *files) : m_files(files) {}

    QString documents() const { return m_files->documentsDirectoryURL().value_or(QString()); }
    // The file and the folders above it; returns its path.
    Q_INVOKABLE QString makeFile(const QString &relative, int size = 0)
    {
        return writeFile(relative, QByteArray(size, 'x'));
    }
    // A file holding the text in UTF-8; returns its path.
    Q_INVOKABLE QString writeText(const QString &relative, const QString &text)
    {
        return writeFile(relative, text.toUtf8());
    }
    // A copy of a local file (a test's data) under that name.
    Q_INVOKABLE QString copyFile(const QUrl &from, const QString &relative)
    {
        QFile source(from.toLocalFile());
        if (!source.open(QIODevice::ReadOnly))
            return {};
        return writeFile(relative, source.readAll());
    }
    // A small MP3 file without a tag (MPEG-1 Layer III frames only).
    Q_INVOKABLE QString makeMp3(const QString &relative)
    {
        return writeFile(relative, untaggedMp3());
    }
    // The texts of the file's ID3v2 tag as read now ("title", "album", ...); a field
    // the tag lacks is left out.
    Q_INVOKABLE QVariantMap readTag(const QString &path)
    {
        const TagSnapshot tag = TagFileReader::read(path, false).snapshot;
        QVariantMap out;
        const auto put = [&out](const char *key, const std::optional<QString> &value) {
            if (value)
                out.insert(QLatin1String(key), *value);
        };
        put("title", tag.title);
        put("artist", tag.artist);
        put("album", tag.album);
        put("composer", tag.composer);
        if (tag.genre && tag.genre->description)
            out.insert(QStringLiteral("genre"), *tag.genre->description);
        return out;
    }
    Q_INVOKABLE QString makeFolder(const QString &relative)
    {
        const QString path = documents() + QLatin1Char('/') + relative;
        PosixFiles::makePath(path);
        return path;
    }
    QUrl homeFolder() const { return QUrl::fromLocalFile(QDir::homePath()); }
    QUrl picturesFolder() const
    {
        return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    }
    Q_INVOKABLE bool isFolder(const QUrl &url) const { return QFileInfo(url.toLocalFile()).isDir(); }
    // Removes the file or folder (with all it holds).
    Q_INVOKABLE void remove(const QString &relative) { PosixFiles::removeItem(documents() + QLatin1Char('/') + relative); }
    // Empties the documents folder.
    Q_INVOKABLE void clear()
    {
        PosixFiles::removeItem(documents());
        PosixFiles::makePath(documents());
    }

private:
    QString writeFile(const QString &relative, const QByteArray &data)
    {
        const QString path = documents() + QLatin1Char('/') + relative;
        const QByteArray native = PosixFiles::nativePath(path);
        for (qsizetype i = 1; i < native.size(); ++i)
            if (native.at(i) == '/')
                ::mkdir(native.left(i).constData(), 0755);
        if (FILE *f = std::fopen(native.constData(), "wb")) {
            std::fwrite(data.constData(), 1, size_t(data.size()), f);
            std::fclose(f);
        }
        return path;
    }

    FilesystemManager *m_files;
};

// The clipboard's text exactly, for tests of copying (a pasting text field would turn
// CRLF into LF): SonvaleTest / TestClipboard.
class TestClipboard : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QString text() const { return QGuiApplication::clipboard()->text(); }
};

// Live Text's analysis of a picture fixed by the test (SonvaleTest / TestLiveText), so
// that selecting is tested on known words; any other picture is read by the real
// recognisers, made when one first needs them.
class TestLiveText : public QObject
{
    Q_OBJECT
public:
    // `lines`: [{text, rect, words: [{text, rect}]}], rectangles as fractions of the picture.
    Q_INVOKABLE void setLines(const QString &path, const QVariantList &lines)
    {
        ImageAnalysis analysis;
        for (const QVariant &value : lines) {
            const QVariantMap line = value.toMap();
            RecognizedLine recognized{line.value(QStringLiteral("text")).toString(), line.value(QStringLiteral("rect")).toRectF(), {}};
            for (const QVariant &word : line.value(QStringLiteral("words")).toList())
                recognized.words.append({word.toMap().value(QStringLiteral("text")).toString(),
                                         word.toMap().value(QStringLiteral("rect")).toRectF()});
            analysis.lines.append(recognized);
        }
        std::lock_guard lock(m_mutex);
        m_fixed.insert(path, analysis);
    }
    // A code found at the rectangle.
    Q_INVOKABLE void addCode(const QString &path, const QString &payload, const QRectF &rect)
    {
        std::lock_guard lock(m_mutex);
        m_fixed[path].codes.append({payload, QStringLiteral("QR-Code"), rect});
    }

    std::optional<ImageAnalysis> fixed(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_fixed.constFind(path);
        return found == m_fixed.cend() ? std::nullopt : std::optional<ImageAnalysis>(*found);
    }

private:
    std::mutex m_mutex;
    QHash<QString, ImageAnalysis> m_fixed;
};

class FixedOrRealAnalyzer : public ImageAnalyzer
{
public:
    explicit FixedOrRealAnalyzer(TestLiveText *fixed) : m_fixed(fixed) {}
    ImageAnalysisOutcome analyze(const QString &path, const std::function<bool()> &cancelled) override
    {
        if (auto analysis = m_fixed->fixed(path))
            return {std::move(analysis), {}};
        if (!m_real)
            m_real = TextAndCodeAnalyzer::create();
        if (!m_real)
            return {std::nullopt, QStringLiteral("The recognisers could not be loaded.")};
        return m_real->analyze(path, cancelled);
    }

private:
    TestLiveText *m_fixed;
    std::unique_ptr<TextAndCodeAnalyzer> m_real;
};

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup() { m_sandbox = std::make_unique<TestSandbox>(); }

public Q_SLOTS:
    void applicationAvailable()
    {
        m_app = std::make_unique<SonvaleApp>();
        // The pickers shown are the app's own, whatever desktop portal the machine has.
        SystemFilePicker::install(nullptr);
        m_app->registerQmlTypes();
        m_files = std::make_unique<TestFiles>(m_app->fileManager());
        QQmlEngine::setObjectOwnership(m_files.get(), QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("SonvaleTest", 1, 0, "TestFiles", m_files.get());
        QQmlEngine::setObjectOwnership(&m_clipboard, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("SonvaleTest", 1, 0, "TestClipboard", &m_clipboard);
        QQmlEngine::setObjectOwnership(&m_liveText, QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance("SonvaleTest", 1, 0, "TestLiveText", &m_liveText);
        LiveTextQueue::installAnalyzerFactory([this]() -> std::unique_ptr<ImageAnalyzer> {
            return std::make_unique<FixedOrRealAnalyzer>(&m_liveText);
        });
        QQmlEngine::setObjectOwnership(&UserDefaults::standard(), QQmlEngine::CppOwnership);
        qmlRegisterSingletonInstance<UserDefaults>("SonvaleTest", 1, 0, "UserDefaults", &UserDefaults::standard());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
    }

private:
    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<SonvaleApp> m_app;
    std::unique_ptr<TestFiles> m_files;
    TestClipboard m_clipboard;
    TestLiveText m_liveText;
};

QUICK_TEST_MAIN_WITH_SETUP(sonvale_quick, Setup)

#include "quick_main.moc"
