/*
 * Tests for the Tokens functions, which fill %NAME% tokens in a text from a file's name and folder
 * and read a track number from a name through a digit table. Each test pairs a _data slot that
 * lists rows with a slot that fetches them, so each row runs as its own case. The file helper
 * builds the FSFile every replacement reads. Further tests check that the examples in the tokens'
 * help texts match what the tokens produce, and how digit tables are built and loaded from JSON.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "platform/AppInfo.h"
#include "platform/Bundle.h"
#include "tags/Tokens.h"

#include <QtTest>

using Tokens::DigitTable;
// Registering these optional types lets QTest::addColumn and QFETCH carry them as column values.
Q_DECLARE_METATYPE(std::optional<DigitTable>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Builds an audio FSFile whose path is folder/name.mp3. For example, file("Song") has the path
// "/music/Live/Song.mp3", which is why %folderName% gives "Live" in the rows below.
FSFile file(const QString &name, const QString &folder = QStringLiteral("/music/Live"))
{
    return FSFile{name, QStringLiteral("mp3"), folder + QLatin1Char('/') + name + QStringLiteral(".mp3"), FileType::audio, {}};
}
} // namespace

class TestTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceTokens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dash front") << "Artist - Title" << "%DASHFRONT%" << "Artist";
        QTest::newRow("dash back") << "Artist - Title" << "%DASHBACK%" << "Title";
        QTest::newRow("no dot") << "Artist - Title" << "%DOTBACK%" << "";
        // DASHBACK gives only the part between the first and second dash, so "A - B - C" gives
        // "B", not "B - C".
        QTest::newRow("second part only") << "A - B - C" << "%DASHBACK%" << "B";
        QTest::newRow("no dash, front") << "Intro" << "%DASHFRONT%" << "Intro";
        QTest::newRow("no dash, back") << "Intro" << "%DASHBACK%" << "";
        // "a--b" splits at each dash into "a", "" and "b", and the back token takes the empty
        // second part rather than skipping to "b".
        QTest::newRow("empty parts kept") << "a--b" << "[%dashFront%|%dashBack%]" << "[a|]";
        QTest::newRow("dots") << "Track.v2.final" << "%dotFront%/%dotBack%" << "Track/v2";
        // Tab, no-break space, ideographic space and em space all count as horizontal space and
        // are trimmed from both sides of each part.
        QTest::newRow("horizontal space trimmed") << "\t Left \u00a0-\u3000Right\u2003" << "[%dashFront%][%dashBack%]"
                                                  << "[Left][Right]";
        // Only horizontal space is trimmed, so the line break stays at the end of the front part.
        QTest::newRow("line break kept") << "A\n - B" << "[%dashFront%]" << "[A\n]";
        QTest::newRow("file and folder") << "Song" << "%fileName% (%folderName%)" << "Song (Live)";
        // Token names match whatever their case, so all three spellings give the track number.
        QTest::newRow("case does not count") << "07 Song" << "%trackNumber%,%TrackNumber%,%TRACKNUMBER%" << "07,07,07";
        // A percent sign with no matching key, and an unknown key, are both left exactly as
        // written.
        QTest::newRow("lone percent") << "Song" << "100%" << "100%";
        QTest::newRow("unknown key") << "Song" << "%album%" << "%album%";
        QTest::newRow("no tokens") << "Song" << "Plain" << "Plain";
        QTest::newRow("every occurrence") << "S" << "%fileName%%fileName%" << "SS";
    }
    void replaceTokens()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Called without a digit table, so this uses replaceTokens's default table argument.
        QCOMPARE(Tokens::replaceTokens(text, file(name)), expected);
    }

    // The help a user trusts before filling a whole batch: each example it gives
    // ("NAME" gives "RESULT") is what the token really makes of that name.
    void theHelpsExamplesAreWhatTheTokensGive_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("key");
        QTest::newRow("dash front") << "%DASHFRONT%" << "TagEditor.Tokens.DashFront.Description";
        QTest::newRow("dash back") << "%DASHBACK%" << "TagEditor.Tokens.DashBack.Description";
        QTest::newRow("dot front") << "%DOTFRONT%" << "TagEditor.Tokens.DotFront.Description";
        QTest::newRow("dot back") << "%DOTBACK%" << "TagEditor.Tokens.DotBack.Description";
    }
    // Reads the localised help for the token and finds each “NAME” gives “RESULT” pair written
    // with curly quotes. It then runs the token on a file of that name and expects that result.
    void theHelpsExamplesAreWhatTheTokensGive()
    {
        QFETCH(QString, token);
        QFETCH(QString, key);
        QVERIFY(Bundle::main().contains(key));
        const QString help = Bundle::main().localizedString(key);
        static const QRegularExpression example(QStringLiteral("\u201C([^\u201D]*)\u201D gives \u201C([^\u201D]*)\u201D"));
        int examples = 0;
        for (auto it = example.globalMatch(help); it.hasNext(); ++examples) {
            const QRegularExpressionMatch m = it.next();
            QCOMPARE(Tokens::replaceTokens(token, file(m.captured(1))), m.captured(2));
        }
        // Counting the matches makes the test fail if the help no longer contains any example in
        // this form, instead of passing without checking anything.
        QVERIFY2(examples > 0, qPrintable(help));
    }

    // The documents folder itself gives the app's display name as its folder name, while a
    // subfolder of it, even one named Documents, gives its own name.
    void folderNameOfTheDocumentsFolder()
    {
        // The display name is set first so that the expected folder name is known.
        AppInfo::setDisplayName(QStringLiteral("Sonvale"));
        const QString documents = *AppInfo::documentsDirectory();
        QCOMPARE(Tokens::replaceTokens(QStringLiteral("%folderName%"), file(QStringLiteral("x"), documents)),
                 QStringLiteral("Sonvale"));
        QCOMPARE(Tokens::replaceTokens(QStringLiteral("%folderName%"), file(QStringLiteral("x"), documents + QStringLiteral("/Documents"))),
                 QStringLiteral("Documents"));
    }

    void trackNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<DigitTable>>("table");
        QTest::addColumn<QString>("expected");
        const auto proper = Tokens::properDigitTable();
        QTest::newRow("leading digits as written") << "01 Title" << proper << "01";
        QTest::newRow("in brackets") << "\u301012\u3011Title" << proper << "12";
        // The bracket holds no bare number, yet the 2 inside it is still found.
        QTest::newRow("bracket without digits") << "\u3010Disc 2\u3011Title" << proper << "2";
        // The digits must lead the name, so a number at the end gives nothing.
        QTest::newRow("digits at the end") << "Title 7" << proper << "";
        QTest::newRow("digits only") << "07" << proper << "";
        // When the number is the whole name, the match is skipped and gives "". One trailing space
        // is enough to make it count.
        QTest::newRow("digits and a space") << "07 " << proper << "07";
        QTest::newRow("circled") << "\u2460\u2461 Title" << proper << "12";
        // Like "07": the capture is the whole name and is skipped.
        QTest::newRow("circled only") << "\u2460\u2461" << proper << "";
        // A single circled ten maps to the two characters "10", so a table value may be longer
        // than one character.
        QTest::newRow("circled ten") << "\u2469 Song" << proper << "10";
        QTest::newRow("circled ten alone") << "\u2469" << proper << "";
        QTest::newRow("circled in brackets") << "\u3010\u2469\u3011" << proper << "10";
        QTest::newRow("full-width") << "\uff10\uff13 Song" << proper << "03";
        QTest::newRow("digit with full stop") << "\u2488 Song" << proper << "1";
        QTest::newRow("ten with full stop") << "\u2491Song" << proper << "10";
        // Characters that the table does not map are copied as written, so the circled digits come
        // back unchanged.
        QTest::newRow("table without them") << "\u2460\u2461 Title" << std::optional(DigitTable{{"x", "y"}}) << "\u2460\u2461";
        QTest::newRow("empty table") << "\u2460\u2461 Title" << std::optional(DigitTable{}) << "\u2460\u2461";
        // With no table at all the result is empty, even for plain ASCII digits.
        QTest::newRow("no table") << "01 Title" << std::optional<DigitTable>() << "";
        QTest::newRow("empty name") << "" << proper << "";
    }
    void trackNumber()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<DigitTable>, table);
        QFETCH(QString, expected);
        QCOMPARE(Tokens::trackNumber(name, table), expected);
        // The %TRACKNUMBER% token must give the same result as trackNumber for the same table.
        QCOMPARE(Tokens::replaceTokens(QStringLiteral("%TRACKNUMBER%"), file(name), table), expected);
    }

    void firstNonEmptyCapture_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("leading digits") << "12 Song" << std::optional<QString>("12");
        // The capture runs from after the opening bracket to the end, closing bracket included.
        QTest::newRow("rest after bracket") << "\u3010Disc\u3011x" << std::optional<QString>("Disc\u3011x");
        QTest::newRow("nothing before the rest") << "Song" << std::optional<QString>();
        // A capture that covers the whole text counts as no capture, the same rule that makes "07"
        // give no track number.
        QTest::newRow("whole text") << "42" << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        // Group 5 stops at a line break, so the first match no longer covers the text.
        QTest::newRow("line break") << "Song\n2" << std::optional<QString>("Song");
    }
    void firstNonEmptyCapture()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(Tokens::firstNonEmptyCapture(text), expected);
    }

    void properDigitTableMapsEveryFormToAscii()
    {
        const auto table = Tokens::properDigitTable();
        QVERIFY(table);
        // Thirty entries make up three forms of ten characters each.
        QCOMPARE(table->size(), 30);
        for (int i = 0; i < 10; ++i) {
            // Full-width digits map to 0–9, while the full-stop digits and the circled digits map
            // to 1–10. For example, i = 9 gives U+2469 → "10".
            QCOMPARE(table->value(QChar(0xFF10 + i)), QString::number(i));
            QCOMPARE(table->value(QChar(0x2488 + i)), QString::number(i + 1));
            QCOMPARE(table->value(QChar(0x2460 + i)), QString::number(i + 1));
        }
    }

    // loadDigitTable accepts only a JSON object whose values are all strings. A number value, an
    // array, text that is not JSON, or a missing file each give an empty optional.
    void digitTableOfTheWrongShape()
    {
        TemporaryFolder dir;
        const auto load = [&](const QByteArray &json) {
            QFile f(dir.filePath(QStringLiteral("t.json")));
            // Truncate makes each call replace what the previous call wrote to the same file.
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(json);
            f.close();
            return Tokens::loadDigitTable(f.fileName());
        };
        QVERIFY(load(R"({"a": "1"})"));
        QVERIFY(!load(R"({"a": 1})"));
        QVERIFY(!load(R"(["a"])"));
        QVERIFY(!load("not json"));
        QVERIFY(!Tokens::loadDigitTable(dir.filePath(QStringLiteral("missing.json"))));
    }
};

SONVALE_TEST_MAIN(TestTokens, QCoreApplication)
#include "tst_tokens.moc"
