/*
 * Compares json::parse with nlohmann's own ojson::parse on accepted texts, and checks which
 * Failure it reports for texts it must refuse. Each *_data slot fills a table, and Qt Test runs
 * the slot of the same name without the suffix once per row. Small builders generate the deep and
 * wide inputs, so the tables can sit exactly on either side of the depth limit: 64 levels pass, 65
 * are refused.
 */
#include <QCoreApplication>
#include <QtTest>

#include "platform/json/Parse.h"
#include "support/TestEnv.h"

// The one parse of outside JSON: the same values as nlohmann's own parser,
// with anything nested deeper than the limit refused while it is read.
using json::Failure;
using json::ojson;

// Lets Failure be a column type in refused_data. The macro has to stand at global scope, outside
// any namespace.
Q_DECLARE_METATYPE(json::Failure)

namespace {
// The innermost array is empty, so depth is exactly the number of levels: 2 gives [[]].
QByteArray nestedArrays(int depth) {
  return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The number in the middle adds no level, so depth 2 gives {"a":{"a":1}}, two levels.
QByteArray nestedObjects(int depth) {
  QByteArray text;
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  return text + "1" + QByteArray(depth, '}');
}

// An object of n members "m0".."m<n-1>", then the given members.
QByteArray manyMembers(int n, const QByteArray& after) {
  // Every generated member ends in a comma, so after must supply at least one member and no
  // trailing comma: n = 2 with "x":1 gives {"m0":0,"m1":1,"x":1}.
  QByteArray text = "{";
  for (int i = 0; i < n; ++i) text += "\"m" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
  return text + after + "}";
}
}  // namespace

class TestJsonParse : public QObject {
  Q_OBJECT

 private slots:
  void sameValuesAsNlohmann_data() {
    QTest::addColumn<QByteArray>("text");
    // clang-format off
    QTest::newRow("members in their order")   << QByteArray(R"({"b":1,"a":[true,null,1.5,"x"],"c":{}})");
    QTest::newRow("top-level array")          << QByteArray(R"([1,-2,3.25,"t",[],{"k":[{}]}])");
    QTest::newRow("top-level text")           << QByteArray(R"("just text")");
    QTest::newRow("top-level number")         << QByteArray("-12");
    // 2^64 - 1, the largest unsigned 64-bit value; it does not fit a signed one.
    QTest::newRow("big unsigned")             << QByteArray("18446744073709551615");
    QTest::newRow("escapes and unicode")      << QByteArray(R"({"n\u00e4me":"a\"b\\c\n\ud83d\ude00"})");
    QTest::newRow("repeated name")            << QByteArray(R"({"a":1,"b":2,"a":3})");
    // The later object replaces the earlier one and is not merged into it, while "a" keeps its
    // first place: {"a":{"y":[2]},"b":2}.
    QTest::newRow("repeated name, object")    << QByteArray(R"({"a":{"x":1},"b":2,"a":{"y":[2]}})");
    QTest::newRow("many members")             << manyMembers(2000, R"("Price":12.5,"Currency":"EUR")");
    QTest::newRow("many, repeated early")     << manyMembers(40, R"("m3":"again","m39":[1],"m0":null)");
    // m0 to m15 exist already, so m15 repeats the last of them; m16 is the 17th distinct name and
    // is repeated at once.
    QTest::newRow("many, repeated at index")  << manyMembers(16, R"("m15":"again","m16":1,"m16":2)");
    // Two sibling objects share names, so names seen in the first must not count as repeats in the
    // second.
    QTest::newRow("nested many members")      << "{\"Images\":[" + manyMembers(30, "\"x\":1") + "," +
                                                 manyMembers(30, "\"m1\":2") + "]}";
    QTest::newRow("64 arrays deep")           << nestedArrays(64);
    QTest::newRow("64 objects deep")          << nestedObjects(64);
    QTest::newRow("blanks around")            << QByteArray(" \r\n\t{\"a\" : [ 1 , 2 ] }\n ");
    // clang-format on
  }
  void sameValuesAsNlohmann() {
    QFETCH(QByteArray, text);
    // Starts at a wrong value, so the check below passes only if parse writes None on success.
    Failure failure = Failure::TooDeep;
    const ojson parsed = json::parse(text, &failure);
    QCOMPARE(failure, Failure::None);
    QVERIFY(!parsed.is_discarded());
    const ojson expected = ojson::parse(text.constData(), text.constData() + text.size());
    QCOMPARE(parsed, expected);
    // Member order too, which equality of ordered values already holds; the
    // written text shows it when it differs.
    QCOMPARE(QByteArray::fromStdString(parsed.dump()), QByteArray::fromStdString(expected.dump()));
  }

  void refused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Failure>("failure");
    // clang-format off
    QTest::newRow("empty")                     << QByteArray()                      << Failure::Malformed;
    QTest::newRow("blanks only")               << QByteArray("  \n")                << Failure::Malformed;
    QTest::newRow("unclosed object")           << QByteArray("{\"a\":1")           << Failure::Malformed;
    QTest::newRow("missing value")             << QByteArray("{\"a\":}")            << Failure::Malformed;
    QTest::newRow("text after the value")      << QByteArray("{\"a\":1} x")         << Failure::Malformed;
    QTest::newRow("second value")              << QByteArray("{}{}")                << Failure::Malformed;
    QTest::newRow("name not text")             << QByteArray("{1:2}")               << Failure::Malformed;
    QTest::newRow("comment")                   << QByteArray("{/*c*/\"a\":1}")      << Failure::Malformed;
    QTest::newRow("broken after many members") << manyMembers(100, "\"x\":")         << Failure::Malformed;
    QTest::newRow("65 arrays deep")            << nestedArrays(65)                  << Failure::TooDeep;
    QTest::newRow("65 objects deep")           << nestedObjects(65)                 << Failure::TooDeep;
    QTest::newRow("100,000 arrays deep")       << nestedArrays(100000)              << Failure::TooDeep;
    QTest::newRow("100,000 objects deep")      << nestedObjects(100000)             << Failure::TooDeep;
    // Never closed, so also malformed; TooDeep is expected because the limit is passed long before
    // the text ends.
    QTest::newRow("1,000,000 unclosed arrays") << QByteArray(1000000, '[')          << Failure::TooDeep;
    QTest::newRow("deep inside a member")      << "{\"ok\":1,\"Images\":" + nestedArrays(70) + "}"
                                               << Failure::TooDeep;
    // The outer object is level one, so 64 more inside it make 65.
    QTest::newRow("deep after many members")   << manyMembers(50, "\"d\":" + nestedObjects(64))
                                               << Failure::TooDeep;
    // clang-format on
  }
  void refused() {
    QFETCH(QByteArray, text);
    QFETCH(Failure, failure);
    // Starts at None, so a refusal that leaves the out-parameter unset fails the comparison.
    Failure why = Failure::None;
    const ojson parsed = json::parse(text, &why);
    QVERIFY(parsed.is_discarded());
    QCOMPARE(why, failure);
    // Without the out-parameter, the same discarded value.
    QVERIFY(json::parse(text).is_discarded());
  }
};

TESSIVO_TEST_MAIN(TestJsonParse, QCoreApplication)
#include "tst_jsonparse.moc"
