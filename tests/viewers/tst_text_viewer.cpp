#include "common/TestSandbox.h"
#include "managers/NowPlayingBarManager.h"
#include "model/ViewPath.h"
#include "platform/PosixFiles.h"
#include "viewers/TextChunksModel.h"
#include "viewers/TextFileReading.h"
#include "viewers/TextViewerModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (bigEndian)
            out.append(char(u >> 8)).append(char(u & 0xFF));
        else
            out.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return out;
}

FSFile textFile(const QString &path)
{
    return FSFile{QFileInfo(path).completeBaseName(), QStringLiteral("txt"), path, FileType::text, {}};
}

} // namespace

class TestTextViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected"); // a QString, or nothing when both decodings fail

        const QString japanese = QStringLiteral("日本語のテキスト");
        QTest::newRow("ASCII stays ASCII in Shift JIS") << QByteArray("C:\\music ~\r\nline 2") << QVariant(QStringLiteral("C:\\music ~\r\nline 2"));
        QTest::newRow("Shift JIS") << QByteArray("\x93\xfa\x96\x7b\x8c\xea") << QVariant(QStringLiteral("日本語"));
        QTest::newRow("half-width katakana") << QByteArray("\xb6\xc0\xb6\xc5") << QVariant(QStringLiteral("ｶﾀｶﾅ"));
        QTest::newRow("UTF-8 that is not Shift JIS") << QStringLiteral("日本語").toUtf8() << QVariant(QStringLiteral("日本語"));
        QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf") + japanese.toUtf8() << QVariant(japanese);
        QTest::newRow("UTF-16 little-endian") << QByteArray("\xff\xfe") + utf16(japanese, false) << QVariant(japanese);
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xfe\xff") + utf16(japanese, true) << QVariant(japanese);
        QTest::newRow("UTF-32 little-endian") << QByteArray("\xff\xfe\x00\x00" "A\x00\x00\x00" "\x2c\x67\x00\x00", 12)
                                              << QVariant(QStringLiteral("A本"));
        QTest::newRow("UTF-32 big-endian, beyond the BMP") << QByteArray("\x00\x00\xfe\xff" "\x00\x01\xf3\xb5", 8)
                                                          << QVariant(QString::fromUcs4(U"\U0001F3B5"));
        QTest::newRow("empty") << QByteArray() << QVariant(QString());
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xc0\x80\xfe", 6) << QVariant();
        QTest::newRow("lone UTF-16 surrogate") << QByteArray("\xff\xfe") + utf16(QStringLiteral("ab"), false) + QByteArray("\x00\xd8", 2)
                                               + utf16(QStringLiteral("c"), false)
                                               << QVariant();
        QTest::newRow("UTF-16 cut in the middle of a unit") << QByteArray("\xff\xfe" "a\x00" "b", 5) << QVariant();
        QTest::newRow("encoded surrogate in UTF-8") << QByteArray("ok \xed\xa0\x80\xfd") << QVariant();
    }
    void decodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("notes.txt"), bytes);
        const TextFileReading::Result result = TextFileReading::read(path);
        if (expected.isValid()) {
            QVERIFY(result.text.has_value());
            QCOMPARE(*result.text, expected.toString());
            QVERIFY(result.failure.isEmpty());
        } else {
            QVERIFY(!result.text);
            QCOMPARE(result.failure, QStringLiteral("“notes.txt” couldn’t be opened because the text encoding of its contents can’t be determined."));
        }
    }

    void aFileThatCannotBeReadIsDescribedByItsName()
    {
        QTemporaryDir dir;
        const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xe9.txt"; // not UTF-8
        const TextFileReading::Result missing = TextFileReading::read(PosixFiles::pathFromNative(native));
        QVERIFY(!missing.text);
        QVERIFY2(missing.failure.startsWith(QStringLiteral("“caf\\xe9.txt” couldn’t be opened")), qPrintable(missing.failure));
        const TextFileReading::Result folder = TextFileReading::read(dir.path());
        QVERIFY(!folder.text);
        QVERIFY(!folder.failure.isEmpty());
    }

    void theModelShowsTheTextWhenItIsReadAndPrintsNothing()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("Lyrics.txt"), QByteArray("\x93\xfa\x96\x7b"));
        ConsoleCapture console;
        TextViewerModel model;
        model.setViewPath(ViewPath::textViewer(textFile(path)));
        QCOMPARE(model.title(), QStringLiteral("Lyrics"));
        QSignalSpy textChanged(&model, &TextViewerModel::textChanged);
        model.loadText();
        QVERIFY(model.isLoading()); // read off this thread
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.text(), QStringLiteral("日本"));
        QCOMPARE(textChanged.count(), 1);
        QVERIFY(console.lines().isEmpty());
    }

    void aFailedReadKeepsTheTextAndPrintsOneLine()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.txt"), QByteArray("first"));
        ConsoleCapture console;
        TextViewerModel model;
        model.setViewPath(ViewPath::textViewer(textFile(path)));
        model.loadText();
        QTRY_COMPARE(model.text(), QStringLiteral("first"));
        QVERIFY(QFile::remove(path));
        model.loadText(); // the screen appears again
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.text(), QStringLiteral("first"));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().first().startsWith(QStringLiteral("“a.txt” couldn’t be opened")));
    }

    void aMissingFileGivesEmptyText()
    {
        ConsoleCapture console;
        TextViewerModel model;
        model.setViewPath(ViewPath::textViewer(textFile(QStringLiteral("/nonexistent/x.txt"))));
        model.loadText();
        QTRY_VERIFY(!model.isLoading());
        QVERIFY(model.text().isEmpty());
        QCOMPARE(console.lines().size(), 1);
    }

    void aResultForAGoneScreenIsDropped()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("big.txt"), QByteArray(8 * 1024 * 1024, 'x'));
        ConsoleCapture console;
        auto *model = new TextViewerModel;
        model->setViewPath(ViewPath::textViewer(textFile(path)));
        model->loadText();
        delete model;
        // The worker ends and posts to nobody.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(console.lines().isEmpty());
    }

    void largeTextsAreShownInPiecesOfWholeLines()
    {
        const qsizetype k = TextChunksModel::kChunkLength;
        QVERIFY(TextChunksModel::split(QString()).isEmpty());
        QCOMPARE(TextChunksModel::split(QStringLiteral("one\ntwo\n")), QStringList{QStringLiteral("one\ntwo\n")});

        // Lines of 99 characters: cut at the first break past the length, which goes.
        QString lines;
        for (int i = 0; lines.size() < 5 * k; ++i)
            lines += QString(98, QLatin1Char('a' + i % 26)) + (i % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        const QStringList pieces = TextChunksModel::split(lines);
        QVERIFY(pieces.size() >= 5);
        for (const QString &piece : pieces.first(pieces.size() - 1)) {
            QVERIFY(piece.size() >= k && piece.size() < k + 100);
            QVERIFY(!piece.endsWith(QLatin1Char('\n')) && !piece.endsWith(QLatin1Char('\r')));
        }
        QString joined = pieces.join(QLatin1Char('\n'));
        QCOMPARE(joined.remove(QLatin1Char('\r')), QString(lines).remove(QLatin1Char('\r')));

        // One very long line of characters beyond the BMP: cut, but never inside a pair.
        QString wide;
        for (int i = 0; i < k; ++i)
            wide += QString::fromUcs4(U"\U0001F3B5");
        const QStringList cut = TextChunksModel::split(QStringLiteral("x") + wide);
        QVERIFY(cut.size() > 1);
        for (const QString &piece : cut)
            QVERIFY(!piece.back().isHighSurrogate() && !piece.front().isLowSurrogate());
        QCOMPARE(cut.join(QString()), QStringLiteral("x") + wide);
    }

    void theModelsPiecesFollowTheFile()
    {
        QTemporaryDir dir;
        QByteArray big;
        for (int i = 0; big.size() < 3 * TextChunksModel::kChunkLength; ++i)
            big += "line " + QByteArray::number(i) + "\n";
        const QString path = writeFile(dir, QStringLiteral("log.txt"), big);
        TextViewerModel model;
        QAbstractItemModelTester tester(model.chunks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setViewPath(ViewPath::textViewer(textFile(path)));
        model.loadText();
        QTRY_VERIFY(!model.isLoading());
        QVERIFY(model.chunks()->count() >= 3);
        // Every line, in order: the pieces meet at line breaks (a last one may go).
        QString joined = model.chunks()->chunks().join(QLatin1Char('\n'));
        if (!joined.endsWith(QLatin1Char('\n')))
            joined += QLatin1Char('\n');
        QCOMPARE(joined, QString::fromLatin1(big));
        // Shown again after the file grew at its end: the pieces before stay.
        const QString first = model.chunks()->chunk(0);
        writeFile(dir, QStringLiteral("log.txt"), big + "more\n");
        model.loadText();
        QTRY_VERIFY(model.text().endsWith(QStringLiteral("more\n")));
        QCOMPARE(model.chunks()->chunk(0), first);
    }

    void theKeyboardFlag()
    {
        NowPlayingBarManager bar;
        {
            TextViewerModel model;
            model.setNowPlayingBarManager(&bar);
            QCOMPARE(model.bottomInset(), 56);
            model.keyboardWillShow();
            QVERIFY(bar.isKeyboardShowing());
            QCOMPARE(model.bottomInset(), 0);
            model.keyboardWillHide();
            QVERIFY(!bar.isKeyboardShowing());
            QCOMPARE(model.bottomInset(), 56);
            model.keyboardWillShow();
            model.screenDisappeared(); // popped with the keyboard up
            QVERIFY(!bar.isKeyboardShowing());
            model.keyboardWillShow();
        }
        // Destroyed with the keyboard up: the bar comes back.
        QVERIFY(!bar.isKeyboardShowing());

        // A flag another screen set is not this screen's to clear.
        bar.setKeyboardShowing(true);
        {
            TextViewerModel model;
            model.setNowPlayingBarManager(&bar);
            QCOMPARE(model.bottomInset(), 0);
            model.screenDisappeared();
        }
        QVERIFY(bar.isKeyboardShowing());
    }
};

QTEST_GUILESS_MAIN(TestTextViewer)
#include "tst_text_viewer.moc"
