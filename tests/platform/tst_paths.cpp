/*
 * Checks that PosixFiles keeps every byte of a native name as it becomes a path, passes through a
 * file URL, and shows up in display text, escaped text and failure lines. Invalid UTF-8 appears as
 * U+FFFD for display and as \x escapes in failure lines. It also checks that Utf8 refuses text it
 * cannot encode whole, and that nativePath refuses NUL and lone surrogates.
 * FileHandle::openRegularFile is shown to open regular files through links and to report why
 * anything else is refused. Finally, a MainThread::Guard must deliver a posted function on the
 * main thread only while its receiver still exists.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "platform/FileErrors.h"
#include "platform/FileHandle.h"
#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "platform/Utf8.h"

#include <QtTest>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class TestPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A name's bytes survive as a path, through a file URL (a picked item) and into
    // failure lines, which show the bytes that are not UTF-8 escaped.
    void bytesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("escaped");
        // When escaped is omitted it equals shown, so rows of valid UTF-8 expect identical display
        // and escaped text.
        const auto row = [](const char *name, const QByteArray &bytes, const QString &shown, const QString &escaped = {}) {
            QTest::newRow(name) << bytes << shown << (escaped.isNull() ? shown : escaped);
        };
        row("ascii", "/music/a b#?%41.mp3", QStringLiteral("/music/a b#?%41.mp3"));
        row("utf-8", "caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb5", QStringLiteral("caf\u00e9 \u266a \U0001F3B5"));
        // A lone 0xe9 is not valid UTF-8. It displays as U+FFFD and escapes as \xe9.
        row("latin-1 byte", "caf\xe9.mp3", QStringLiteral("caf\ufffd.mp3"), QStringLiteral("caf\\xe9.mp3"));
        row("lone bytes", "\xff\xfe.mp3", QStringLiteral("\ufffd\ufffd.mp3"), QStringLiteral("\\xff\\xfe.mp3"));
        // A genuine U+FFFD displays the same as an invalid byte, but it keeps its own bytes and
        // needs no escape.
        row("real U+FFFD", "a\xef\xbf\xbd.mp3", QStringLiteral("a\ufffd.mp3"));
        row("leading BOM", "\xef\xbb\xbf" "bom first.mp3", QStringLiteral("\ufeffbom first.mp3"));
        // An overlong two-byte form is rejected, so each of its two bytes is replaced separately.
        row("overlong slash", "a\xc0\xaf" "b", QStringLiteral("a\ufffd\ufffdb"), QStringLiteral("a\\xc0\\xafb"));
        // A UTF-8-encoded surrogate is invalid, and each of its three bytes becomes U+FFFD.
        row("encoded surrogate", "\xed\xb2\x80", QStringLiteral("\ufffd\ufffd\ufffd"), QStringLiteral("\\xed\\xb2\\x80"));
        row("above U+10FFFF", "\xf4\x90\x80\x80", QStringLiteral("\ufffd\ufffd\ufffd\ufffd"), QStringLiteral("\\xf4\\x90\\x80\\x80"));
        // A three-byte sequence cut after two bytes.
        row("cut short", "x\xe2\x99", QStringLiteral("x\ufffd\ufffd"), QStringLiteral("x\\xe2\\x99"));
        row("newline", "two\nlines", QStringLiteral("two\nlines"));
    }
    void bytesSurviveTheRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, escaped);
        const QString path = PosixFiles::pathFromNative(bytes);
        // The round trip must give back the exact bytes.
        QCOMPARE(PosixFiles::nativePath(path), bytes);
        QCOMPARE(PosixFiles::displayText(path), shown);
        QCOMPARE(PosixFiles::escapedText(path), escaped);

        // Relative names are placed under /m/ to form an absolute URL. Everything except slashes
        // is percent-encoded, so #, ? and % stay part of the name.
        const QByteArray absolute = bytes.startsWith('/') ? bytes : "/m/" + bytes;
        const QUrl url(QStringLiteral("file://") + QString::fromLatin1(absolute.toPercentEncoding("/")));
        QCOMPARE(PosixFiles::nativePath(PosixFiles::pathFromFileUrl(url)), absolute);

        // The read-failure line shows the escaped last component inside curly quotes.
        const QString name = PosixFiles::escapedText(PosixFiles::displayName(PosixFiles::pathFromNative(absolute)));
        QCOMPARE(FileErrors::describe(ENOENT, PosixFiles::pathFromNative(absolute), FileErrors::Action::read),
                 QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(name));
        const QString line = PosixFiles::describe(EACCES, PosixFiles::Action::move, PosixFiles::displayName(path));
        QVERIFY2(line.startsWith(QStringLiteral("“%1” couldn’t be moved").arg(PosixFiles::escapedText(PosixFiles::displayName(path)))),
                 qPrintable(line));
    }

    void distinctBytesGiveDistinctPaths()
    {
        // The first two differ only in a raw 0xff versus a real U+FFFD, and the last two in 0xfe
        // versus 0xff. Four distinct paths show none of these collide.
        const QByteArray names[] = {"a\xff.mp3", "a\xef\xbf\xbd.mp3", "\xfe.mp3", "\xff.mp3"};
        QSet<QString> paths;
        for (const QByteArray &n : names)
            paths.insert(PosixFiles::pathFromNative(n));
        QCOMPARE(paths.size(), int(std::size(names)));
    }

    // Texts stored as UTF-8 (the playlists file) are written whole or not at all.
    void utf8KeepsTextsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // null: UTF-8 cannot hold the text
        QTest::newRow("ascii") << QStringLiteral("/m/a.mp3") << QByteArray("/m/a.mp3");
        QTest::newRow("leading U+FEFF") << QStringLiteral("\ufeffname") << QByteArray("\xef\xbb\xbfname");
        QTest::newRow("pair") << QString::fromUcs4(U"\U0001F3B5") << QByteArray("\xf0\x9f\x8e\xb5");
        // A path carrying a byte from an undecodable name has no UTF-8 form, so encode must refuse
        // it.
        QTest::newRow("byte carried from a name") << PosixFiles::pathFromNative(QByteArray("caf\xe9")) << QByteArray();
        // A lone high surrogate cannot be written as UTF-8 either.
        QTest::newRow("half a pair") << QStringLiteral("a") + QChar(char16_t(0xD83C)) << QByteArray();
    }
    void utf8KeepsTextsWhole()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> encoded = Utf8::encode(text);
        // A null QByteArray in the data means no encoding is expected.
        QCOMPARE(encoded.has_value(), !bytes.isNull());
        if (encoded) {
            QCOMPARE(*encoded, bytes);
            // Whatever encodes must decode back to the same text.
            QCOMPARE(Utf8::decode(*encoded), text);
        }
    }

    void unrepresentableTextIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(char16_t(0xD800));
        QTest::newRow("lone low surrogate below the byte range") << QStringLiteral("a") + QChar(char16_t(0xDC10));
    }
    void unrepresentableTextIsRefused()
    {
        QFETCH(QString, path);
        // An empty result means the text has no native path.
        QVERIFY(PosixFiles::nativePath(path).isEmpty());
    }

    void openRegularFileRefusesWhatIsNotOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("regular") << "song.mp3" << 0;
        QTest::newRow("link to regular") << "link.mp3" << 0;
        // An empty name selects the file whose name is not valid UTF-8.
        QTest::newRow("undecodable name") << QString() << 0;
        QTest::newRow("fifo") << "fifo.mp3" << PosixFiles::kNotRegularFile;
        QTest::newRow("socket") << "socket.mp3" << PosixFiles::kNotRegularFile;
        // device.mp3 is a link to /dev/zero, so links are followed and the target's type decides.
        QTest::newRow("device") << "device.mp3" << PosixFiles::kNotRegularFile;
        QTest::newRow("folder") << "folder.mp3" << int(EISDIR);
        QTest::newRow("dangling link") << "dangling.mp3" << int(ENOENT);
        // A link pointing at itself reports ELOOP.
        QTest::newRow("link loop") << "loop.mp3" << int(ELOOP);
        QTest::newRow("missing") << "missing.mp3" << int(ENOENT);
    }
    void openRegularFileRefusesWhatIsNotOne()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        TemporaryFolder dir;
        // Each row builds every fixture afresh in its own temporary folder.
        const QByteArray root = QFile::encodeName(dir.path()) + '/';
        const auto at = [&](const char *n) { return QByteArray(root + n); };
        QFile song(dir.filePath(QStringLiteral("song.mp3")));
        QVERIFY(song.open(QIODevice::WriteOnly));
        song.write("ID3");
        song.close();
        QCOMPARE(::symlink("song.mp3", at("link.mp3").constData()), 0);
        QCOMPARE(::mkfifo(at("fifo.mp3").constData(), 0644), 0);
        QCOMPARE(::symlink("/dev/zero", at("device.mp3").constData()), 0);
        QCOMPARE(::mkdir(at("folder.mp3").constData(), 0755), 0);
        QCOMPARE(::symlink("nowhere.mp3", at("dangling.mp3").constData()), 0);
        QCOMPARE(::symlink("loop.mp3", at("loop.mp3").constData()), 0);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = at("socket.mp3");
        // The path plus the zero that sockaddr_un{} left after it must fit in sun_path.
        QVERIFY(size_t(socketPath.size()) < sizeof(address.sun_path));
        memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        const QByteArray undecodable = at("caf\xe9.mp3");
        // Qt copies under the decoded form of the name. The rename then gives the file the raw
        // bytes, whatever Qt made of them.
        QFile::copy(dir.filePath(QStringLiteral("song.mp3")), QFile::decodeName(undecodable));
        QCOMPARE(::rename(QFile::encodeName(QFile::decodeName(undecodable)).constData(), undecodable.constData()), 0);

        const QString path = name.isEmpty() ? PosixFiles::pathFromNative(undecodable)
                                            : PosixFiles::pathFromNative(at(name.toUtf8().constData()));
        int cause = 0;
        FileHandle file = FileHandle::openRegularFile(path, &cause); // a FIFO would block here
        ::close(sock);
        QCOMPARE(cause, error);
        QCOMPARE(file.isValid(), error == 0);
        if (file.isValid()) {
            // The returned descriptor must not be left in non-blocking mode.
            QVERIFY(!(fcntl(file.fd(), F_GETFL) & O_NONBLOCK));
            // Reading through the descriptor's proc path gives the song's three bytes.
            QFile viaProc(file.procPath());
            QVERIFY(viaProc.open(QIODevice::ReadOnly));
            QCOMPARE(viaProc.readAll(), QByteArray("ID3"));
        } else {
            // None of the refusal causes here is described as a permission problem.
            QVERIFY(!PosixFiles::describe(cause, PosixFiles::Action::open, QStringLiteral("x")).contains(QStringLiteral("permission")));
        }
    }

    // A function posted through a guard must run on the main thread, and must not run once the
    // guard's receiver is deleted.
    void guardDeliversOnlyToALiveReceiver()
    {
        auto *alive = new QObject;
        auto *gone = new QObject;
        const MainThread::Guard toAlive(alive);
        const MainThread::Guard toGone(gone);
        int delivered = 0;
        bool onMainThread = false;
        QThread *worker = QThread::create([&] {
            toAlive.post([&] {
                ++delivered;
                onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            });
            toGone.post([&] { delivered += 100; });
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        // gone is deleted before the event loop runs, so its function must never add its 100.
        delete gone; // before the posted functions run
        // QTRY_COMPARE runs the event loop until the live receiver's function has run once.
        QTRY_COMPARE(delivered, 1);
        QVERIFY(onMainThread);
        // A further pass shows nothing else arrives later.
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 1);
        delete alive;
    }
};

SONVALE_TEST_MAIN(TestPaths, QCoreApplication)
#include "tst_paths.moc"
