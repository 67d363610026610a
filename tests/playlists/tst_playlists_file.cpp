/*
 * Data-driven Qt tests pin down how PlaylistsFile turns JSON bytes into playlists and back. Each
 * `_data` slot fills rows and the matching slot of the same name runs once per row. The decoding
 * rows check what is accepted and which inputs make decode refuse the whole file. The encoding
 * rows check the exact bytes and member order, then decode them again to prove the result
 * round-trips. The last tests cover appendItem and id-based equality.
 */
#include "common/TestSandbox.h"
#include "model/PlaylistsFile.h"
#include "platform/PosixFiles.h"
#include "playlists_helpers.h"

#include <QSet>
#include <QtTest>

using PlaylistsTest::describe;

class TestPlaylistsFile : public QObject
{
    Q_OBJECT

    static Playlist playlist(const QString &id, const QString &name, std::optional<QList<PlaylistItem>> items)
    {
        return Playlist{id, name, std::move(items)};
    }

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // Judging by these rows, an expected string joins playlists with " ; " and writes each as
        // id/name/items, where "-" means no items list and "[]" means an empty one.
        QTest::newRow("no playlists") << QByteArray("[]") << "";
        // Items are listed in file order, not sorted by their order value, so 1 comes before 0
        // here.
        QTest::newRow("entries in stored order")
            << QByteArray(R"([{"id":"A","name":"Mix","items":[{"order":1,"path":"/m/b.mp3"},{"order":0,"path":"/m/a.mp3"}]}])")
            << "A/Mix/[1:/m/b.mp3,0:/m/a.mp3]";
        QTest::newRow("items absent") << QByteArray(R"([{"id":"A","name":"Mix"}])") << "A/Mix/-";
        QTest::newRow("items null") << QByteArray(R"([{"id":"A","name":"Mix","items":null}])") << "A/Mix/-";
        QTest::newRow("items empty") << QByteArray(R"([{"id":"A","name":"Mix","items":[]}])") << "A/Mix/[]";
        // Nested unknown values such as {"y":[1]} are skipped whole, and members may appear in any
        // order.
        QTest::newRow("any member order, unknown members ignored")
            << QByteArray(R"([{"x":{"y":[1]},"items":[{"path":"p","extra":true,"order":3}],"name":"N","id":"I"}])")
            << "I/N/[3:p]";
        // An empty name is accepted, which is why the description shows two slashes in a row.
        QTest::newRow("negative order") << QByteArray(R"([{"id":"A","name":"","items":[{"order":-3,"path":"p"}]}])")
                                        << "A//[-3:p]";
        // Two adjacent raw literals form one array that holds both extremes of qint64, so decode
        // must keep all 64 bits without going through a double.
        QTest::newRow("64-bit limits")
            << QByteArray(R"([{"id":"A","name":"N","items":[{"order":9223372036854775807,"path":"p"},)"
                          R"({"order":-9223372036854775808,"path":"q"}]}])")
            << "A/N/[9223372036854775807:p,-9223372036854775808:q]";
        // Decoding does not enforce unique ids, even though Playlist equality compares ids.
        QTest::newRow("same id twice, both kept") << QByteArray(R"([{"id":"A","name":"1"},{"id":"A","name":"2"}])")
                                                  << "A/1/- ; A/2/-";
        QTest::newRow("escapes and non-ASCII")
            << QByteArray("[{\"id\":\"A\",\"name\":\"Caf\\u00e9 \\\"x\\\"\",\"items\":[{\"order\":0,\"path\":\"/m/\xe6\x97\xa5\\/\\ud83d\\ude00.mp3\"}]}]")
            << QString::fromUtf8("A/Caf\u00e9 \"x\"/[0:/m/\u65e5/\U0001F600.mp3]");
        QTest::newRow("texts starting with U+FEFF")
            << QByteArray("[{\"id\":\"A\",\"name\":\"\xef\xbb\xbfMix\",\"items\":[{\"order\":0,\"path\":\"\xef\xbb\xbf/m/a.mp3\"}]},"
                          "{\"id\":\"B\",\"name\":\"\\ufeffEscaped\"}]")
            << QStringLiteral("A/\ufeffMix/[0:\ufeff/m/a.mp3] ; B/\ufeffEscaped/-");
        // The byte-order mark is allowed only at the very start of the file, before the
        // whitespace.
        QTest::newRow("spaces, line breaks, byte order mark")
            << QByteArray("\xef\xbb\xbf [\n  { \"id\" : \"A\",\n \"name\" : \"N\" }\n]\n") << "A/N/-";
    }
    void decodes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // decode returns an optional, and an empty optional means the file was refused.
        const auto playlists = PlaylistsFile::decode(content);
        QVERIFY(playlists.has_value());
        QCOMPARE(describe(*playlists), expected);
    }

    // One wrong member anywhere gives no playlists at all, not the ones before it.
    void refusesWholeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The valid playlist comes first, so a bad later element proves that earlier good entries
        // are discarded too.
        const QByteArray good = R"({"id":"G","name":"Good","items":[{"order":0,"path":"/g"}]},)";
        // withItem closes the array after a second playlist whose items list holds only the given
        // entry.
        const auto withItem = [&](const char *item) {
            return good + R"({"id":"A","name":"N","items":[)" + item + "]}]";
        };
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("not JSON") << QByteArray("Playlists");
        QTest::newRow("cut short") << QByteArray(R"([{"id":"A","name":)");
        QTest::newRow("text after the array") << QByteArray("[] []");
        // The parser would stop at a NUL and take what comes before it for the file.
        QTest::newRow("NUL, then more") << QByteArray("[{\"id\":\"A\",\"name\":\"N\"}]\0[{\"id\":\"B\"}]", 36);
        QTest::newRow("NUL at the end") << QByteArray("[]\0", 3);
        // The length of 25 keeps the NUL inside the name string together with everything after it.
        QTest::newRow("NUL in a text") << QByteArray("[{\"id\":\"A\",\"name\":\"a\0b\"}]", 25);
        QTest::newRow("comment") << QByteArray("[/* none */]");
        QTest::newRow("object, not array") << QByteArray(R"({"id":"A","name":"N"})");
        QTest::newRow("string, not array") << QByteArray(R"("[]")");
        QTest::newRow("null, not array") << QByteArray("null");
        QTest::newRow("element not an object") << "[" + good + "1]";
        QTest::newRow("id missing") << "[" + good + R"({"name":"N"}])";
        QTest::newRow("name missing") << "[" + good + R"({"id":"A"}])";
        QTest::newRow("id a number") << "[" + good + R"({"id":1,"name":"N"}])";
        QTest::newRow("name null") << "[" + good + R"({"id":"A","name":null}])";
        QTest::newRow("items a string") << "[" + good + R"({"id":"A","name":"N","items":"[]"}])";
        QTest::newRow("items an object") << "[" + good + R"({"id":"A","name":"N","items":{}}])";
        QTest::newRow("entry not an object") << withItem("[]");
        QTest::newRow("order missing") << withItem(R"({"path":"p"})");
        QTest::newRow("order a string") << withItem(R"({"order":"0","path":"p"})");
        QTest::newRow("order null") << withItem(R"({"order":null,"path":"p"})");
        // order must be an integer literal: a fraction, an exponent (even 1e2, which is whole) or
        // a value outside qint64 is refused rather than rounded or clamped.
        QTest::newRow("order a fraction") << withItem(R"({"order":1.5,"path":"p"})");
        QTest::newRow("order with exponent") << withItem(R"({"order":1e2,"path":"p"})");
        QTest::newRow("order above 64 bits") << withItem(R"({"order":9223372036854775808,"path":"p"})");
        QTest::newRow("order below 64 bits") << withItem(R"({"order":-9223372036854775809,"path":"p"})");
        QTest::newRow("order huge") << withItem(R"({"order":1e400,"path":"p"})");
        QTest::newRow("path missing") << withItem(R"({"order":0})");
        QTest::newRow("path a number") << withItem(R"({"order":0,"path":7})");
        QTest::newRow("not UTF-8") << QByteArray("[{\"id\":\"A\",\"name\":\"\xff\"}]");
        QTest::newRow("lone surrogate") << QByteArray(R"([{"id":"A","name":"\ud800"}])");
    }
    void refusesWholeFile()
    {
        QFETCH(QByteArray, content);
        QVERIFY(!PlaylistsFile::decode(content).has_value());
    }

    void encodes_data()
    {
        QTest::addColumn<QList<Playlist>>("playlists");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no playlists") << QList<Playlist>{} << QByteArray("[]");
        // An empty list and a missing list encode differently, and both survive the round trip in
        // encodes.
        QTest::newRow("new playlist keeps its empty list")
            << QList<Playlist>{playlist("A", "N", QList<PlaylistItem>{})} << QByteArray(R"([{"id":"A","name":"N","items":[]}])");
        QTest::newRow("without a list, no items member")
            << QList<Playlist>{playlist("A", "N", std::nullopt)} << QByteArray(R"([{"id":"A","name":"N"}])");
        // Playlist members are always written as id, name, items and item members as order, path,
        // with no whitespace.
        QTest::newRow("entries, members in their order")
            << QList<Playlist>{playlist("A", "N", QList<PlaylistItem>{{0, "/a"}, {-3, "/b"}}), playlist("B", "", std::nullopt)}
            << QByteArray(R"([{"id":"A","name":"N","items":[{"order":0,"path":"/a"},{"order":-3,"path":"/b"}]},{"id":"B","name":""}])");
        QTest::newRow("64-bit limits")
            << QList<Playlist>{playlist("A", "N", QList<PlaylistItem>{{std::numeric_limits<qint64>::max(), "p"}, {std::numeric_limits<qint64>::min(), "q"}})}
            << QByteArray(R"([{"id":"A","name":"N","items":[{"order":9223372036854775807,"path":"p"},{"order":-9223372036854775808,"path":"q"}]}])");
        QTest::newRow("leading U+FEFF kept")
            << QList<Playlist>{playlist("A", QStringLiteral("\ufeffMix"), QList<PlaylistItem>{{0, QStringLiteral("\ufeff/a")}})}
            << QByteArray("[{\"id\":\"A\",\"name\":\"\xef\xbb\xbfMix\",\"items\":[{\"order\":0,\"path\":\"\xef\xbb\xbf/a\"}]}]");
        QTest::newRow("escapes, non-ASCII as UTF-8")
            << QList<Playlist>{playlist("A", QString::fromUtf8("q\"b\\n\nt\t\x01/\u00e9\U0001F600"), std::nullopt)}
            << QByteArray("[{\"id\":\"A\",\"name\":\"q\\\"b\\\\n\\nt\\t\\u0001/\xc3\xa9\xf0\x9f\x98\x80\"}]");
    }
    void encodes()
    {
        QFETCH(QList<Playlist>, playlists);
        QFETCH(QByteArray, expected);
        // encode also returns an optional, because some strings cannot be written, as the next
        // test shows.
        const auto bytes = PlaylistsFile::encode(playlists);
        QVERIFY(bytes.has_value());
        QCOMPARE(*bytes, expected);
        // And back to the same values.
        const auto decoded = PlaylistsFile::decode(*bytes);
        QVERIFY(decoded.has_value());
        QCOMPARE(describe(*decoded), describe(playlists));
    }

    // A byte carried from a name that was not UTF-8 cannot be written as JSON text:
    // the encoding fails as a whole, it never turns into "?".
    void textsUtf8CannotHoldFailTheEncoding_data()
    {
        QTest::addColumn<QList<Playlist>>("playlists");
        // The Latin-1 byte comes from a native path, so this QString holds something UTF-8 cannot
        // represent.
        const QString latin1 = PosixFiles::pathFromNative(QByteArray("/m/caf\xe9.mp3"));
        // The valid first item and the valid first playlist show that the failure covers the whole
        // output, not just the bad entry.
        QTest::newRow("path") << QList<Playlist>{playlist("A", "N", QList<PlaylistItem>{{0, "/m/ok.mp3"}, {1, latin1}})};
        QTest::newRow("name") << QList<Playlist>{playlist("A", "ok", std::nullopt), playlist("B", latin1, std::nullopt)};
        // A lone high surrogate in the id is another text that has no UTF-8 form.
        QTest::newRow("half a pair") << QList<Playlist>{playlist(QStringLiteral("A") + QChar(char16_t(0xD83C)), "N", std::nullopt)};
    }
    void textsUtf8CannotHoldFailTheEncoding()
    {
        QFETCH(QList<Playlist>, playlists);
        QVERIFY(!PlaylistsFile::encode(playlists).has_value());
    }

    // Decoding keeps only id, name, items, order and path, so re-encoding drops the rest and
    // restores the fixed member order.
    void unknownMembersAreNotWrittenBack()
    {
        const auto decoded = PlaylistsFile::decode(
            R"([{"colour":"red","id":"A","items":[{"path":"/a","rating":5,"order":4}],"name":"N","v":2}])");
        QVERIFY(decoded.has_value());
        // value_or turns a failed encode into an empty array, so the comparison would then fail.
        QCOMPARE(PlaylistsFile::encode(*decoded).value_or(QByteArray()),
                 QByteArray(R"([{"id":"A","name":"N","items":[{"order":4,"path":"/a"}]}])"));
    }

    // appendItem on a playlist read without items creates the list, and from then on the items
    // member is written.
    void appendItemMakesTheListWhenThereIsNone()
    {
        Playlist read = playlist("A", "N", std::nullopt);
        QCOMPARE(PlaylistsFile::encode({read}).value_or(QByteArray()), QByteArray(R"([{"id":"A","name":"N"}])"));
        read.appendItem(0, "/a");
        read.appendItem(0, "/a"); // neither order nor path is checked
        QCOMPARE(PlaylistsFile::encode({read}).value_or(QByteArray()),
                 QByteArray(R"([{"id":"A","name":"N","items":[{"order":0,"path":"/a"},{"order":0,"path":"/a"}]}])"));
    }

    // Equality and qHash depend only on the id, so playlists with different names and items count
    // as one in a QSet. The comparison is case-sensitive.
    void identity()
    {
        const Playlist a = playlist("ID", "One", std::nullopt);
        const Playlist b = playlist("ID", "Two", QList<PlaylistItem>{{0, "/x"}});
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(QSet<Playlist>({a, b}).size(), 1);
        QVERIFY(a != playlist("id", "One", std::nullopt));
        // A PlaylistItem's id is its order value written in decimal, including the minus sign.
        QCOMPARE((PlaylistItem{7, "/x"}).id(), QStringLiteral("7"));
        QCOMPARE((PlaylistItem{-3, "/x"}).id(), QStringLiteral("-3"));
    }
};

SONVALE_TEST_MAIN(TestPlaylistsFile, QCoreApplication)
#include "tst_playlists_file.moc"
