/*
 * Checks the live text path from picture to result: ImageViewerModel objects built over one
 * LiveTextQueue pass each shown picture to an analyzer that the queue makes through its factory,
 * and the results come back as lines, codes and a text selection. FakeAnalyzer writes every call
 * into a shared Log, so a test can see the start order, any overlap, and how many analyzers were
 * made and destroyed; an optional semaphore holds each analysis until the test lets it go.
 * shownViewer takes a model through setViewPath, load, a wait for a size or the hint, then
 * pictureLoaded(true), after which the tests wait on analysisState. DesktopLog swaps the Desktop
 * hooks for recorders for as long as it lives.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "model/ViewPath.h"
#include "platform/Desktop.h"
#include "platform/ImageCodec.h"
#include "platform/qt/ImageDecoder.h"
#include "platform/qt/QtImageCodec.h"
#include "viewers/CodePayload.h"
#include "viewers/ImageViewerModel.h"
#include "viewers/LiveTextQueue.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <mutex>

namespace {

// Answers with one line naming the file; waits at the gate when it has one.
class FakeAnalyzer : public ImageAnalyzer
{
public:
    // Shared by every FakeAnalyzer one factory makes, so its counts span analyzers. The counters
    // are atomic and started is guarded by mutex because the test thread reads them while analyze
    // runs elsewhere; the gate loop could never be released otherwise.
    struct Log {
        std::mutex mutex;
        QStringList started;
        std::atomic<int> running{0};
        // The highest value running has reached; 1 means no two analyses ever overlapped.
        std::atomic<int> mostAtOnce{0};
        std::atomic<int> made{0};
        std::atomic<int> released{0};
        // When set, each analysis takes one permit before answering, so release(n) lets n analyses
        // through.
        QSemaphore *gate = nullptr;
        QList<RecognizedCode> codes;
        // In place of the line naming the file, when given.
        QList<RecognizedLine> lines;
        // When true, analyze returns no analysis and the message the failure tests expect to see
        // printed.
        bool fail = false;
    };
    // made and released count constructions and destructions, which is how the lifetime tests tell
    // when the queue built or dropped its analyzer.
    explicit FakeAnalyzer(Log *log) : m_log(log) { ++log->made; }
    ~FakeAnalyzer() override { ++m_log->released; }

    ImageAnalysisOutcome analyze(const QString &path, const std::function<bool()> &cancelled) override
    {
        // now includes this call; mostAtOnce keeps the largest value seen.
        const int now = ++m_log->running;
        m_log->mostAtOnce = qMax(m_log->mostAtOnce.load(), now);
        {
            std::lock_guard lock(m_log->mutex);
            m_log->started.append(QFileInfo(path).fileName());
        }
        // Waits in 5 ms slices, so a job whose viewer has gone stops waiting without a permit; it
        // still returns a result, which the queue must then drop.
        if (m_log->gate)
            while (!m_log->gate->tryAcquire(1, 5))
                if (cancelled())
                    break;
        // Keeps running raised a little longer, so two jobs running together would show in
        // mostAtOnce.
        QThread::msleep(5);
        --m_log->running;
        // Checked after running is lowered, so a failing job leaves the count balanced too.
        if (m_log->fail)
            return {std::nullopt, QStringLiteral("The analysis failed.")};
        ImageAnalysis analysis;
        analysis.lines = m_log->lines;
        // With no lines set, the single line is the file name, which lets each test tell which
        // picture a result belongs to.
        if (analysis.lines.isEmpty())
            analysis.lines.append({QFileInfo(path).fileName(), QRectF(0.1, 0.1, 0.5, 0.1), {}});
        analysis.codes = m_log->codes;
        return {analysis, {}};
    }

private:
    Log *m_log;
};

// Returns an empty string when saving fails.
QString writePng(const QTemporaryDir &dir, const QString &name, QSize size = {64, 48})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = dir.filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

// The name is split the way QFileInfo does it: "photo.jpg" gives "photo" and "jpg", and the title
// test expects "photo".
FSFile imageFile(const QString &path)
{
    return FSFile{QFileInfo(path).completeBaseName(), QFileInfo(path).suffix(), path, FileType::image, {}};
}

// A model shown as the view would show it: size read, picture decoded.
std::unique_ptr<ImageViewerModel> shownViewer(LiveTextQueue *queue, const QString &path)
{
    auto model = std::make_unique<ImageViewerModel>(queue);
    model->setViewPath(ViewPath::imageViewer(imageFile(path)));
    model->load();
    // Returns null if neither a size nor the hint arrives within QTest's default wait.
    if (!QTest::qWaitFor([&] { return model->pictureSize().isValid() || model->showsHint(); }))
        return nullptr;
    // Stands for the view reporting a decoded picture; the refused case shows that
    // pictureLoaded(false) leaves analysisState at none.
    model->pictureLoaded(true);
    return model;
}

// Desktop::install returns the implementation it replaces; the destructor puts it back, so the
// hooks are restored when a test ends. The opener records the URL and reports success.
struct DesktopLog {
    QList<QUrl> opened;
    QStringList copied;
    Desktop::Implementation previous;
    DesktopLog()
    {
        previous = Desktop::install({[this](const QUrl &url) { opened.append(url); return true; },
                                     [this](const QString &text) { copied.append(text); }});
    }
    ~DesktopLog() { Desktop::install(previous); }
};

} // namespace

class TestLiveText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installed once, before any test reads a picture size.
    void initTestCase() { QtImageCodec::install(); }

    // Four viewers are queued back to back; the test expects them started in that order, never two
    // at once, one analyzer reused for all, and each viewer given its own file's line.
    void jobsRunOneAtATimeInOrderAndEachResultReachesItsViewer()
    {
        FakeAnalyzer::Log log;
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); });
        TemporaryFolder dir;
        // The queue holds only a factory until the first job arrives.
        QCOMPARE(log.made.load(), 0); // made on first use
        std::vector<std::unique_ptr<ImageViewerModel>> viewers;
        for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
            viewers.push_back(shownViewer(&queue, writePng(dir, QString::fromLatin1(name))));
        for (auto &viewer : viewers)
            QTRY_COMPARE(viewer->analysisState(), ImageViewerModel::AnalysisState::finished);
        QCOMPARE(log.started, QStringList({"a.png", "b.png", "c.png", "d.png"}));
        QCOMPARE(log.mostAtOnce.load(), 1);
        QCOMPARE(log.made.load(), 1);
        const QStringList names{"a.png", "b.png", "c.png", "d.png"};
        for (size_t i = 0; i < viewers.size(); ++i) {
            QCOMPARE(viewers[i]->lines()->count(), 1);
            QCOMPARE(viewers[i]->lines()->lines().first().text, names[int(i)]);
        }
    }

    // Unused for its time, the recogniser goes; the next picture makes it again and is
    // analysed as the first was. The time is a tenth of a second here, a minute in use.
    void theRecognizerGoesWhenUnusedAndComesBackForTheNextPicture()
    {
        FakeAnalyzer::Log log;
        QSemaphore gate;
        log.gate = &gate;
        // The second argument is how long an unused analyzer is kept: 100 ms here.
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); }, std::chrono::milliseconds(100));
        TemporaryFolder dir;
        // Two pictures back to back: the second comes while the first is analysed, so
        // the recogniser is never unused in between.
        auto first = shownViewer(&queue, writePng(dir, QStringLiteral("first.png")));
        auto second = shownViewer(&queue, writePng(dir, QStringLiteral("second.png")));
        // Two permits, one for each picture already queued.
        gate.release(2);
        QTRY_COMPARE(second->analysisState(), ImageViewerModel::AnalysisState::finished);
        QCOMPARE(first->analysisState(), ImageViewerModel::AnalysisState::finished);
        QCOMPARE(log.made.load(), 1);
        // Nothing comes: it goes, once.
        QTRY_COMPARE(log.released.load(), 1);
        QCOMPARE(log.made.load(), 1);

        // The permit is given before the third picture, so its analysis does not wait; it needs a
        // fresh analyzer, so made becomes 2.
        gate.release(1);
        auto third = shownViewer(&queue, writePng(dir, QStringLiteral("third.png")));
        QTRY_COMPARE(third->analysisState(), ImageViewerModel::AnalysisState::finished);
        QCOMPARE(third->lines()->lines().first().text, QStringLiteral("third.png"));
        QCOMPARE(log.made.load(), 2);
        QCOMPARE(log.started, QStringList({"first.png", "second.png", "third.png"}));
        // Idle again after the third picture, so the second analyzer goes as well.
        QTRY_COMPARE(log.released.load(), 2);
    }

    // Kept for its time, and a queue that goes while it waits goes at once with it.
    void aQueueThatGoesWhileKeepingTheRecognizerDoesNotWait()
    {
        FakeAnalyzer::Log log;
        TemporaryFolder dir;
        QElapsedTimer clock;
        {
            // Kept for an hour, so only the queue's own destruction can release the analyzer
            // within the test.
            LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); }, std::chrono::hours(1));
            auto viewer = shownViewer(&queue, writePng(dir, QStringLiteral("a.png")));
            QTRY_COMPARE(viewer->analysisState(), ImageViewerModel::AnalysisState::finished);
            QCOMPARE(log.released.load(), 0);
            // Timed from just before the queue goes out of scope.
            clock.start();
        }
        // Compared at once, without retrying: the destructor itself must have destroyed the
        // analyzer, in far less than the hour it was kept for.
        QCOMPARE(log.released.load(), 1);
        QVERIFY(clock.elapsed() < 60'000);
    }

    void aResultForAGoneViewerIsDropped()
    {
        FakeAnalyzer::Log log;
        QSemaphore gate;
        log.gate = &gate;
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); });
        TemporaryFolder dir;
        ConsoleCapture console;
        auto running = shownViewer(&queue, writePng(dir, QStringLiteral("running.png")));
        auto waiting = shownViewer(&queue, writePng(dir, QStringLiteral("waiting.png")));
        auto last = shownViewer(&queue, writePng(dir, QStringLiteral("last.png")));
        // Waits until the first job is inside analyze and held at the gate.
        QTRY_COMPARE(log.running.load(), 1);
        // Both go while the first analysis runs: the first is stopped, the second never starts.
        running.reset();
        waiting.reset();
        // More permits than jobs, so nothing left can block.
        gate.release(10);
        QTRY_COMPARE(last->analysisState(), ImageViewerModel::AnalysisState::finished);
        QCOMPARE(last->lines()->lines().first().text, QStringLiteral("last.png"));
        // waiting.png was removed from the queue before it started, so the fake never saw it.
        QCOMPARE(log.started, QStringList({"running.png", "last.png"}));
        // Counts both the job stopped while running and the one that never started.
        QCOMPARE(queue.abandonedJobs(), 2);
        // Delivers any queued output before checking that dropped results printed nothing.
        QCoreApplication::processEvents();
        QVERIFY(console.lines().isEmpty());
    }

    // A failing analysis prints only its message and leaves the picture shown and usable.
    void aFailureIsPrintedAloneAndThePictureStays()
    {
        FakeAnalyzer::Log log;
        log.fail = true;
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); });
        TemporaryFolder dir;
        ConsoleCapture console;
        auto viewer = shownViewer(&queue, writePng(dir, QStringLiteral("x.png")));
        QTRY_COMPARE(viewer->analysisState(), ImageViewerModel::AnalysisState::failed);
        QCOMPARE(console.lines(), QStringList{QStringLiteral("The analysis failed.")});
        QCOMPARE(viewer->status(), ImageViewerModel::Status::shown);
        QCOMPARE(viewer->lines()->count(), 0);
        // A double tap at the middle of a 400 × 400 viewport is expected to zoom even after the
        // failure.
        viewer->zoom()->setViewportSize({400, 400});
        viewer->zoom()->doubleTap({200, 200});
        QVERIFY(viewer->zoom()->isZoomed());
    }

    void withoutAnAnalyzerEveryJobFails()
    {
        // A factory that returns null: each job fails and exactly one line is printed.
        LiveTextQueue queue([]() -> std::unique_ptr<ImageAnalyzer> { return nullptr; });
        TemporaryFolder dir;
        ConsoleCapture console;
        auto viewer = shownViewer(&queue, writePng(dir, QStringLiteral("x.png")));
        QTRY_COMPARE(viewer->analysisState(), ImageViewerModel::AnalysisState::failed);
        QCOMPARE(console.lines().size(), 1);
    }

    // Three ways of having no picture: bytes that are not an image, a valid header the view could
    // not decode, and a missing file. Each shows the hint and prints nothing.
    void whatIsNoPictureShowsTheHintAndIsNotAnalysed()
    {
        FakeAnalyzer::Log log;
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); });
        TemporaryFolder dir;
        ConsoleCapture console;

        QFile text(dir.filePath(QStringLiteral("photo.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        text.close();
        ImageViewerModel notAnImage(&queue);
        notAnImage.setViewPath(ViewPath::imageViewer(imageFile(text.fileName())));
        // The title comes from the base name, so it reads "photo" before anything is loaded.
        QCOMPARE(notAnImage.title(), QStringLiteral("photo"));
        notAnImage.load();
        QTRY_VERIFY(notAnImage.showsHint());

        // The header is fine, the picture does not decode (the view says so).
        ImageViewerModel refused(&queue);
        refused.setViewPath(ViewPath::imageViewer(imageFile(writePng(dir, QStringLiteral("big.png")))));
        refused.load();
        QTRY_VERIFY(refused.pictureSize().isValid());
        // The size was read, but the view reports that decoding failed, so no analysis is queued.
        refused.pictureLoaded(false);
        QVERIFY(refused.showsHint());
        QCOMPARE(refused.analysisState(), ImageViewerModel::AnalysisState::none);

        ImageViewerModel missing(&queue);
        missing.setViewPath(ViewPath::imageViewer(imageFile(QStringLiteral("/nonexistent/a.png"))));
        missing.load();
        QTRY_VERIFY(missing.showsHint());
        QVERIFY(console.lines().isEmpty()); // nothing printed for a picture that is not shown
    }

    // A JPEG cut in half keeps its header, so the size is read, while decoding may give part of
    // the picture or nothing.
    void aTruncatedJpegIsShownAsFarAsItGoes()
    {
        TemporaryFolder dir;
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(photo.save(&buffer, "JPEG", 90));
        QFile cut(dir.filePath(QStringLiteral("cut.jpg")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Writes only the first half of the encoded bytes.
        cut.write(jpeg.left(jpeg.size() / 2));
        cut.close();
        FakeAnalyzer::Log log;
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); });
        ImageViewerModel viewer(&queue);
        viewer.setViewPath(ViewPath::imageViewer(imageFile(cut.fileName())));
        viewer.load();
        // The header is whole: the view asks for the picture, which decodes in part
        // (or not at all, which gives the hint); either way nothing breaks.
        QTRY_COMPARE(viewer.pictureSize(), QSizeF(640, 480));
        // Decodes the way the view would, at half size, and reports whether anything came out.
        const QImage shown = ImageDecoder::decodeFile(cut.fileName(), QSize(320, 240));
        viewer.pictureLoaded(!shown.isNull());
        QCOMPARE(viewer.showsHint(), shown.isNull());
        // When nothing decoded, no analysis may have been queued.
        QVERIFY(!shown.isNull() || viewer.analysisState() == ImageViewerModel::AnalysisState::none);
    }

    // Openable, as expected here: http and https with a host, in any case, and mailto without
    // "//". Every other scheme, a missing host, leading whitespace, a line break, plain digits and
    // the empty string are refused.
    void payloadPolicy_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/a?b=c#d" << true;
        QTest::newRow("http, upper case") << "HTTP://EXAMPLE.COM" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com?subject=Hi" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("javascript, mixed case") << "JavaScript:alert(document.cookie)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
        QTest::newRow("other scheme") << "smb://server/share" << false;
        QTest::newRow("telephone") << "tel:+81312345678" << false;
        QTest::newRow("no host") << "http:///etc/passwd" << false;
        QTest::newRow("mailto with a host") << "mailto://evil.example/x" << false;
        QTest::newRow("leading space") << " https://example.com" << false;
        QTest::newRow("line break inside") << "https://example.com\nfile:///etc/passwd" << false;
        QTest::newRow("not a URL") << "4901234567894" << false;
        QTest::newRow("empty") << "" << false;
    }
    void payloadPolicy()
    {
        QFETCH(QString, payload);
        QFETCH(bool, opens);
        // The policy is checked on its own first, then through a viewer whose analysis finds this
        // payload.
        QCOMPARE(CodePayload::openableUrl(payload).has_value(), opens);

        FakeAnalyzer::Log log;
        // The fake reports one code carrying this payload.
        log.codes = {{payload, QStringLiteral("QR-Code"), QRectF(0.2, 0.2, 0.3, 0.3)}};
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); });
        TemporaryFolder dir;
        DesktopLog desktop;
        auto viewer = shownViewer(&queue, writePng(dir, QStringLiteral("code.png")));
        // Checks the codes model's signals and row consistency as its rows arrive, and reports
        // through QtTest.
        QAbstractItemModelTester tester(viewer->codes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(viewer->analysisState(), ImageViewerModel::AnalysisState::finished);
        QVERIFY(desktop.opened.isEmpty()); // never by itself
        const QModelIndex row = viewer->codes()->index(0);
        QCOMPARE(row.data(CodeActionsModel::OpenableRole).toBool(), opens);
        // activateCode returns whether it opened something, and it opens only payloads the policy
        // allows.
        QCOMPARE(viewer->activateCode(0), opens);
        QCOMPARE(desktop.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(desktop.opened.first(), QUrl(payload));
        viewer->copyCode(0);
        // Copying of the empty payload is not checked.
        if (!payload.isEmpty())
            QCOMPARE(desktop.copied, QStringList{payload});
        // An index past the one code returns false.
        QVERIFY(!viewer->activateCode(5));
    }

    void theSelectedWordsAreWhatIsCopied()
    {
        FakeAnalyzer::Log log;
        // The first line has two word boxes; the second has none and is split at spaces into "9",
        // "to" and "5", giving 5 words in all.
        const QRectF first(0.1, 0.1, 0.8, 0.2), second(0.1, 0.5, 0.8, 0.2);
        log.lines = {{QStringLiteral("Opening hours"), first,
                      {{QStringLiteral("Opening"), QRectF(0.1, 0.1, 0.5, 0.2)}, {QStringLiteral("hours"), QRectF(0.65, 0.1, 0.25, 0.2)}}},
                     {QStringLiteral("9 to 5"), second, {}}};
        LiveTextQueue queue([&log] { return std::make_unique<FakeAnalyzer>(&log); });
        TemporaryFolder dir;
        DesktopLog desktop;
        auto viewer = shownViewer(&queue, writePng(dir, QStringLiteral("sign.png"), {400, 100}));
        QTRY_COMPARE(viewer->analysisState(), ImageViewerModel::AnalysisState::finished);
        LiveTextSelection *selection = viewer->textSelection();
        QCOMPARE(selection->pictureSize(), QSizeF(400, 100));
        QCOMPARE(selection->wordCount(), 5);
        QSignalSpy copied(viewer.get(), &ImageViewerModel::copied);

        // With nothing selected, nothing is copied and the copied signal is not emitted.
        viewer->copySelection(); // nothing selected: nothing copied, no note
        QVERIFY(desktop.copied.isEmpty());
        QCOMPARE(copied.size(), 0);

        // (0.75, 0.2) lies inside the "hours" box, which spans x 0.65 to 0.90 and y 0.1 to 0.3.
        QVERIFY(selection->selectWordAt(QPointF(0.75, 0.2)));
        // "9 to 5" spans x 0.1 to 0.9 across 6 characters, so "9" covers 0.1 to about 0.233 and x
        // 0.2 lands on it; lines are joined with a newline.
        selection->extendTo(QPointF(0.2, 0.6));
        viewer->copySelection();
        QCOMPARE(desktop.copied, QStringList{QStringLiteral("hours\n9")});
        QCOMPARE(copied.size(), 1);
        selection->selectAll();
        viewer->copySelection();
        QCOMPARE(desktop.copied.last(), QStringLiteral("Opening hours\n9 to 5"));
        QVERIFY(selection->hasSelection()); // a copy keeps the selection
    }

    // The picture is removed after its size has been read but before the view reports it decoded;
    // only the analysis fails, and the picture stays shown.
    void aPictureRemovedWhileShownFailsItsAnalysisOnly()
    {
        // The real decoding path, with a stand-in for recognition.
        class DecodingAnalyzer : public ImageAnalyzer
        {
        public:
            ImageAnalysisOutcome analyze(const QString &path, const std::function<bool()> &) override
            {
                // Succeeds exactly when the codec can still read the file's size.
                return ImageCodec::imageSize(path).isValid() ? ImageAnalysisOutcome{ImageAnalysis{}, {}}
                                                             : ImageAnalysisOutcome{std::nullopt, QStringLiteral("gone")};
            }
        };
        LiveTextQueue queue([] { return std::make_unique<DecodingAnalyzer>(); });
        TemporaryFolder dir;
        const QString path = writePng(dir, QStringLiteral("gone.png"));
        auto viewer = std::make_unique<ImageViewerModel>(&queue);
        viewer->setViewPath(ViewPath::imageViewer(imageFile(path)));
        viewer->load();
        QTRY_VERIFY(viewer->pictureSize().isValid());
        QVERIFY(QFile::remove(path));
        ConsoleCapture console;
        viewer->pictureLoaded(true);
        QTRY_COMPARE(viewer->analysisState(), ImageViewerModel::AnalysisState::failed);
        QCOMPARE(console.lines(), QStringList{QStringLiteral("gone")});
        QCOMPARE(viewer->status(), ImageViewerModel::Status::shown);
    }
};

QTEST_MAIN(TestLiveText)
#include "tst_live_text.moc"
