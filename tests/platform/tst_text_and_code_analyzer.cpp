/*
 * Runs TextAndCodeAnalyzer against real pictures and checks what it reports: recognised lines with
 * their words and rectangles in coordinates normalised to the picture, codes with payload and
 * symbology, and the failure text for files that cannot be read. The analyzer is made once in
 * initTestCase and shared by all test functions. Each call passes a cancellation callback that
 * always returns false, so every analysis runs to completion.
 */
#include "common/TemporaryFolder.h"
#include "platform/qt/TextAndCodeAnalyzer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// The real recognisers on small pictures: text lines with their places, codes with
// their payloads.
class TestTextAndCodeAnalyzer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TextAndCodeAnalyzer> m_analyzer;

private Q_SLOTS:
    void initTestCase()
    {
        // A null result fails initTestCase, which stops the whole run before any test dereferences
        // m_analyzer.
        m_analyzer = TextAndCodeAnalyzer::create();
        QVERIFY2(m_analyzer, "the English and Japanese models must be installed");
    }

    void findsTheLinesOfTextWhereTheyAre()
    {
        const QString path = QStringLiteral(SONVALE_TEST_DATA "/live-text.png");
        const ImageAnalysisOutcome outcome = m_analyzer->analyze(path, [] { return false; });
        QVERIFY2(outcome.analysis, qPrintable(outcome.failure));
        const QList<RecognizedLine> &lines = outcome.analysis->lines;
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].text, QStringLiteral("Sonvale reads text"));
        QCOMPARE(lines[1].text, QStringLiteral("in pictures 2024"));
        // Top to bottom, within the picture, the first in its upper half.
        QVERIFY(lines[0].rect.bottom() <= lines[1].rect.top());
        // Rectangles are normalised so that the whole picture is the unit square; 0.5 below means
        // its vertical middle.
        for (const RecognizedLine &line : lines)
            QVERIFY(QRectF(0, 0, 1, 1).contains(line.rect));
        QVERIFY(lines[0].rect.top() < 0.5);
        QVERIFY(outcome.analysis->codes.isEmpty());
        // Each word with its box, in order along its line and inside it.
        for (const RecognizedLine &line : lines) {
            QStringList words;
            qreal right = 0;
            for (const RecognizedWord &word : line.words) {
                words.append(word.text);
                // A 1e-9 margin on each side allows word boxes that round to just past their
                // line's edge.
                QVERIFY(line.rect.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(word.rect));
                // right holds the previous word's right edge, starting at 0, so each word must
                // begin at or after where the last one ended.
                QVERIFY(word.rect.left() >= right);
                right = word.rect.right();
            }
            // The words joined by single spaces must give back the line's text exactly.
            QCOMPARE(words.join(QLatin1Char(' ')), line.text);
        }
    }

    void readsCodesBesideText()
    {
        // A white 900 by 420 page with the QR image at x=600 and text at the left, so code and
        // text lie in separate areas.
        QImage page(900, 420, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.drawImage(QPoint(600, 60), QImage(QStringLiteral(SONVALE_TEST_DATA "/qr-javascript.png")));
            painter.setPen(Qt::black);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(40);
            painter.setFont(font);
            painter.drawText(QPoint(30, 120), QStringLiteral("Scan me"));
        }
        const ImageAnalysis analysis = m_analyzer->analyzeImage(page, [] { return false; });
        QCOMPARE(analysis.codes.size(), 1);
        QCOMPARE(analysis.codes[0].payload, QStringLiteral("javascript:alert(1)"));
        QCOMPARE(analysis.codes[0].symbology, QStringLiteral("QR-Code"));
        // The code starts at 600 of 900 pixels, about 0.67 normalised, hence the 0.6 bound.
        QVERIFY(analysis.codes[0].rect.left() > 0.6);
        QVERIFY(!analysis.lines.isEmpty());
        QCOMPARE(analysis.lines[0].text, QStringLiteral("Scan me"));
    }

    void whatCannotBeReadIsDescribed()
    {
        TemporaryFolder dir;
        const ImageAnalysisOutcome missing = m_analyzer->analyze(dir.filePath(QStringLiteral("gone.png")), [] { return false; });
        QVERIFY(!missing.analysis);
        // The failure names the file by its name alone, in curly quotes.
        QVERIFY2(missing.failure.startsWith(QStringLiteral("“gone.png” couldn’t be opened")), qPrintable(missing.failure));

        QFile text(dir.filePath(QStringLiteral("text.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // Five bytes of text under a .png name: the file opens but cannot decode, so only a
        // non-empty failure is required.
        text.write("hello");
        text.close();
        const ImageAnalysisOutcome notAPicture = m_analyzer->analyze(text.fileName(), [] { return false; });
        QVERIFY(!notAPicture.analysis);
        QVERIFY(!notAPicture.failure.isEmpty());
    }
};

QTEST_MAIN(TestTextAndCodeAnalyzer)
#include "tst_text_and_code_analyzer.moc"
