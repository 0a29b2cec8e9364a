/*
 * Pins down the exact JSON bodies, log lines, request settings and form states of the media
 * administration without sending a request. The table-driven tests fetch their rows from _data
 * slots and compare whole results as text, so a changed key order, spacing or number format fails
 * too. The form tests go from stored table texts through mediaform to a flat one-line description,
 * and the body tests go from form texts through mediarequests to bytes. No state is shared between
 * the tests apart from the constant sample rows.
 */
#include <QTest>

#include "platform/Exceptions.h"
#include "publisher/MediaForm.h"
#include "publisher/MediaRequests.h"
#include "publisher/PublisherFactors.h"
#include "publisher/PublisherMediaList.h"
#include "publisher/UpdateOutcome.h"
#include "service/Requests.h"
#include "support/TestEnv.h"

using Json = nlohmann::ordered_json;
using mediaform::View;
using mediarequests::FormInput;

// Lets a FormInput travel through the test table, where addColumn and QFETCH look values up by
// their meta type.
Q_DECLARE_METATYPE(FormInput)

// The plain functions of the publisher's media administration: request
// bodies, answer markers and what the media form shows for each choice.
class TestMediaCore : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test pairs a slot with its data by name, so bodies and bodies_data have to be renamed
  // together or QFETCH finds no columns.
  void bodies_data();
  void bodies();
  void noCostUnitSendsNothing();
  void markerAsWord_data();
  void markerAsWord();
  void outcomeLines();
  void requestRows_data();
  void requestRows();
  void formForChoice_data();
  void formForChoice();
  void costPrecision_data();
  void costPrecision();
};

namespace {

// Builds the input from raw field texts. The chosen name is always the same, which makes it
// visible where a body takes its MediaName from: an update sends this name, an add sends the
// identifier text.
FormInput form(const QString& id, const QString& factor, const QString& cost, std::optional<qint64> unit,
               const QString& fixed, bool premium, bool available) {
  FormInput f;
  f.idText = id;
  f.chosenName = QStringLiteral("Canvas Satin 380g");
  f.factorText = factor;
  f.premium = premium;
  f.costText = cost;
  f.costUnit = unit;
  f.fixedCostText = fixed;
  f.available = available;
  return f;
}

// The JSON type keeps its keys in insertion order, so comparing the compact dump also checks the
// order in which a body is built.
QByteArray dump(const Json& j) {
  return QByteArray::fromStdString(j.dump());
}

// A media table as the list load leaves it: rows of eight texts.
StringTable table(const QList<QStringList>& rows) {
  // Both arguments are highest indexes, not counts: the loop below writes columns 0 to 7. Row 25
  // is therefore the last one, which the "past the table" case relies on.
  StringTable t(25, 7);
  // value() yields an empty string for a column that a short row lacks, so such a row needs no
  // padding.
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 8; ++c) t(r, c) = rows[r].value(c);
  return t;
}

// The columns are identifier, name, cost, cost unit, fixed cost, factor, premium and available,
// all as text. The flags vary in spelling on purpose: True and TRUE switch a control on, while yes
// and an empty text leave it off.
const QList<QStringList> kStored = {
    {"PM-1", "Fine Art Paper 310g", "45", "5", "5", "1", "False", "True"},
    {"PM-2", "Add New", "0.000123", "1", "8.5", "1.2", "TRUE", "false"},
    {"PM-3", "Photo Lustre 260g", "abc", "4", "", "1.25", "yes", ""},
};

// One item per control the view sets; "-" where it leaves the control.
QString shown(const View& v) {
  // Three states have to stay apart: on, off, and not set by the view. Writing an unset flag as
  // "off" would hide the difference between clearing a check box and leaving it alone.
  auto flag = [](const std::optional<bool>& b) { return b ? QString(*b ? "on" : "off") : QString("-"); };
  return QStringList{
      v.mode == mediaform::Mode::New ? "new" : "existing",
      "caption=" + v.idCaption,
      QString("id=") + (v.idReadOnly ? "read-only " : "editable ") + v.idText + "|" + v.idCue,
      "cost=" + v.costValue,
      "fixed=" + v.fixedCostValue,
      "unit=" + (v.costUnitRow ? QString::number(*v.costUnitRow) : QString("-")),
      "factor=" + v.factor,
      "premium=" + flag(v.premium),
      "available=" + flag(v.available),
      QString("buttons=") + (v.updateEnabled ? "U" : "u") + (v.addEnabled ? "A" : "a") +
          (v.removeEnabled ? "R" : "r"),
      "log=" + v.logLine,
  }
      .join(QStringLiteral("; "));
}

}  // namespace

void TestMediaCore::bodies_data() {
  QTest::addColumn<QString>("request");
  QTest::addColumn<FormInput>("input");
  QTest::addColumn<QByteArray>("expected");

  const FormInput shown = form("PM-2", "1.5", "60", 5, "8.5", true, false);
  QTest::newRow("update: numbers, flags, name of the chosen row")
      << "update" << shown
      << QByteArray(
             R"({"APIKey":"k","MediaID":"PM-2","MediaName":"Canvas Satin 380g","MediaFactor":1.5,)"
             R"("Premium":true,"CostValue":60.0,"CostUnit":5,"FixedCostValue":8.5,"Available":false})");
  // The costs and the factor become numbers whatever was typed: "1,5" gives 1.5, while the empty
  // factor and the "x" give 0.0 and raise no error. The identifier 42 stays a JSON string.
  QTest::newRow("update: empty and odd texts read as numbers, square feet")
      << "update" << form("42", "", "1,5", 6, "x", false, true)
      << QByteArray(R"({"APIKey":"k","MediaID":"42","MediaName":"Canvas Satin 380g","MediaFactor":0.0,)"
                    R"("Premium":false,"CostValue":1.5,"CostUnit":6,"FixedCostValue":0.0,"Available":true})");
  // The one comma rule of cost, size and factor fields.
  QTest::newRow("update: decimal commas")
      << "update" << form("PM-1", "1,25", "12,5", 2, "3,75", false, true)
      << QByteArray(
             R"({"APIKey":"k","MediaID":"PM-1","MediaName":"Canvas Satin 380g","MediaFactor":1.25,)"
             R"("Premium":false,"CostValue":12.5,"CostUnit":2,"FixedCostValue":3.75,"Available":true})");
  // An add body differs from an update body in three ways: it has no MediaID, its flag is called
  // PremiumFactor, and the factor goes out as the typed text "1,25" with its comma. Only the costs
  // pass through the number conversion.
  QTest::newRow("add: decimal commas in the costs")
      << "add" << form("Rag", "1,25", "12,5", 2, "3,75", false, true)
      << QByteArray(R"({"APIKey":"k","MediaName":"Rag","MediaFactor":"1,25","PremiumFactor":false,)"
                    R"("CostValue":12.5,"CostUnit":2,"FixedCostValue":3.75,"Available":true})");
  QTest::newRow("update: a small price per square millimetre")
      << "update" << form("PM-1", "1", ".000123", 1, "0.00", false, false)
      << QByteArray(
             R"({"APIKey":"k","MediaID":"PM-1","MediaName":"Canvas Satin 380g","MediaFactor":1.0,)"
             R"("Premium":false,"CostValue":0.000123,"CostUnit":1,"FixedCostValue":0.0,"Available":false})");
  // The input has available switched off, yet the body says true: an add ignores that field of the
  // form. The next row shows the same with premium on.
  QTest::newRow("add: as the new-medium form leaves it, a name typed")
      << "add" << form("Baryta 315g", "1.0", "0.00", 5, "0.00", false, false)
      << QByteArray(R"({"APIKey":"k","MediaName":"Baryta 315g","MediaFactor":"1.0","PremiumFactor":false,)"
                    R"("CostValue":0.0,"CostUnit":5,"FixedCostValue":0.0,"Available":true})");
  QTest::newRow("add: factor as typed, premium, empty name")
      << "add" << form("", "1,5", "12.75", 6, "3", true, false)
      << QByteArray(R"({"APIKey":"k","MediaName":"","MediaFactor":"1,5","PremiumFactor":true,)"
                    R"("CostValue":12.75,"CostUnit":6,"FixedCostValue":3.0,"Available":true})");
  QTest::newRow("add: name not trimmed, empty factor")
      << "add" << form(" Rag 300 ", "", "2", 3, "", false, true)
      << QByteArray(R"({"APIKey":"k","MediaName":" Rag 300 ","MediaFactor":"","PremiumFactor":false,)"
                    R"("CostValue":2.0,"CostUnit":3,"FixedCostValue":0.0,"Available":true})");
  QTest::newRow("remove: the identifier as text") << "remove" << form("17", "", "", 5, "", false, false)
                                                  << QByteArray(R"({"APIKey":"k","MediaID":"17"})");
  // Removal needs nothing but the identifier, so a missing cost unit is no obstacle here, unlike
  // for update and add. The single blank is sent as it stands.
  QTest::newRow("remove: empty identifier, blanks kept")
      << "remove" << form(" ", "", "", std::nullopt, "", false, false)
      << QByteArray(R"({"APIKey":"k","MediaID":" "})");
}

void TestMediaCore::bodies() {
  QFETCH(QString, request);
  QFETCH(FormInput, input);
  const QString key = QStringLiteral("k");
  // Every request word other than update and add falls through to removal, which is given the
  // identifier text and not the whole form.
  const Json body = request == "update" ? mediarequests::updateBody(key, input)
                    : request == "add"  ? mediarequests::addBody(key, input)
                                        : mediarequests::removeBody(key, input.idText);
  // QTEST compares with the named column of the current row, so "expected" must match the column
  // name in bodies_data.
  QTEST(dump(body), "expected");
  // Types, not only texts: the unit is an integer, the flags booleans.
  if (request != "remove") {
    // A removal body has none of these keys, and at() throws for an absent key, hence the
    // condition around the checks. CostValue must be a float even for whole amounts: the typed
    // "60" is sent as 60.0.
    QVERIFY(body.at("CostUnit").is_number_integer());
    QVERIFY(body.at("CostValue").is_number_float());
    QVERIFY(body.at("Available").is_boolean());
  }
}

// Without a cost unit, both calls throw before they return a body, so the caller has nothing to
// send. Replacing the exception with a default unit would break this rule.
void TestMediaCore::noCostUnitSendsNothing() {
  const FormInput f = form("PM-1", "1", "2", std::nullopt, "3", false, true);
  QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, mediarequests::updateBody("k", f));
  QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, mediarequests::addBody("k", f));
}

// A marker matches in any letter case, but only as a whole word: a letter, digit or underscore
// directly before or after it rules the match out. Quotes, blanks, colons and full stops are
// boundaries.
void TestMediaCore::markerAsWord_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("marker");
  QTest::addColumn<bool>("found");
  QTest::newRow("json message") << R"({"Message":"Success"})"
                                << "Success" << true;
  QTest::newRow("lower case") << "success"
                              << "Success" << true;
  QTest::newRow("capitals in a sentence") << "Update: SUCCESS."
                                          << "Success" << true;
  QTest::newRow("with punctuation") << "Success!"
                                    << "Success" << true;
  QTest::newRow("unsuccessful") << "Unsuccessful"
                                << "Success" << false;
  QTest::newRow("unsuccessful in json") << R"({"Message":"Unsuccessful"})"
                                        << "Success" << false;
  QTest::newRow("successful") << "Successfully stored"
                              << "Success" << false;
  QTest::newRow("underscore joins") << "NO_SUCCESS"
                                    << "Success" << false;
  QTest::newRow("digit joins") << "Success2"
                               << "Success" << false;
  // The first occurrence, inside "Unsuccessful", fails because a letter precedes it. The search
  // has to carry on from there to reach the free-standing word at the end.
  QTest::newRow("word after a failed one") << "Unsuccessful? no: success"
                                           << "Success" << true;
  QTest::newRow("empty answer") << ""
                                << "Success" << false;
  QTest::newRow("key of the new medium") << R"({"Message":"Success","PaperMediaID":"PM-4"})"
                                         << "PaperMediaID" << true;
  QTest::newRow("key in lower case") << R"({"papermediaid":7})"
                                     << "PaperMediaID" << true;
  // Joined on both sides, by the "o" before the key and the "s" after it.
  QTest::newRow("inside a longer key") << R"({"NoPaperMediaIDs":1})"
                                       << "PaperMediaID" << false;
  QTest::newRow("success without the key") << R"({"Message":"Success"})"
                                           << "PaperMediaID" << false;
  // The letter test has to cover more than ASCII, otherwise the "é" would count as a boundary and
  // the row would match.
  QTest::newRow("accented letter joins") << "éSuccess"
                                         << "Success" << false;
}

void TestMediaCore::markerAsWord() {
  QFETCH(QString, answer);
  QFETCH(QString, marker);
  QTEST(containsMarkerWord(answer, marker), "found");
}

void TestMediaCore::outcomeLines() {
  QStringList log;
  // The lambda appends to the local list by reference, so the lines of all three calls collect in
  // order and are compared in one go.
  const LogFn toList = [&log](const QString& line) { log << line; };
  ServiceAnswer answer;
  answer.text = QStringLiteral("whatever");
  // The marker flag is left at its default here, and success is expected, so a fresh answer counts
  // as found. The text "whatever" shows that the flag decides and the text is not searched again.
  logUpdateOutcome(answer, toList);
  answer.markerFound = false;
  answer.text = QStringLiteral("Unsuccessful");
  logUpdateOutcome(answer, toList);
  // A failure with an empty answer still logs its line, which then ends in the blank after the
  // colon.
  answer.text.clear();
  logUpdateOutcome(answer, toList);
  QCOMPARE(log, (QStringList{"Let's check the result", "Update success", "Let's check the result",
                             "Update Failure: Unsuccessful", "Let's check the result", "Update Failure: "}));
  // The factors update judges its answer the same way.
  QVERIFY(publisherfactors::succeeded(QStringLiteral(R"({"Message":"success"})")));
  // The whole-word rule holds here too: the marker inside "Unsuccessful" does not count.
  QVERIFY(!publisherfactors::succeeded(QStringLiteral(R"({"Message":"Unsuccessful"})")));
}

// The texts are compared character by character, including their spacing, so a change to a log
// text in the request table has to be repeated here. The request travels as an int and is turned
// back into the enum in requestRows.
void TestMediaCore::requestRows_data() {
  QTest::addColumn<int>("request");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("accepted");
  QTest::addColumn<QString>("refused");
  QTest::addColumn<QString>("marker");
  QTest::newRow("update") << int(Request::MediaUpdate) << "/core/publisher/medias/update"
                          << "Valid Media Updaterequest"
                          << "PVXError: API  update mediasError:"
                          << "Success";
  // An add is confirmed by the key of the new medium and not by the word Success. An answer
  // holding only {"Message":"Success"} therefore lacks the marker, as markerAsWord_data shows.
  QTest::newRow("add") << int(Request::MediaAdd) << "/core/publisher/medias/add"
                       << "Valid Media Add request"
                       << "PVXError: API  add mediasError:"
                       << "PaperMediaID";
  QTest::newRow("remove") << int(Request::MediaRemove) << "/core/publisher/medias/remove"
                          << "Valid Media Remove request"
                          << "PVXError: API  remove mediasError:"
                          << "Success";
  QTest::newRow("factors") << int(Request::UpdateFactors) << "/core/publisher/update"
                           << "Valid request"
                           << "PVXError: API  update factorsError:"
                           << "Success";
}

void TestMediaCore::requestRows() {
  QFETCH(int, request);
  // Sent with the session's time-out; 0 counts as answered; the marker is a
  // word; the answer is never parsed.
  const ServiceRequest r = serviceRequest(Request(request), Json::object(), {7});
  QTEST(r.path, "path");
  QTEST(r.acceptedLog, "accepted");
  QTEST(r.refusedPrefix, "refused");
  // A request without a marker would compare as an empty string and fail with a readable message,
  // where dereferencing the empty optional would be undefined.
  QTEST(r.marker.value_or(QString()), "marker");
  QCOMPARE(r.timeoutSeconds, 7);
  QVERIFY(r.acceptZero);
  QVERIFY(r.markerAsWord);
  QVERIFY(!r.parse);
  QVERIFY(r.decode);
}

void TestMediaCore::formForChoice_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("rowCount");
  QTest::addColumn<QString>("expected");  // empty: the form is left alone

  // The state for entering a new medium. Its costs are the fixed start text "0.00", whereas a
  // stored zero is formatted as ".00". The flags are left alone, the identifier is editable, and
  // only the add button is enabled. Unit row 3 is the one that stored unit 5 selects in the first
  // case below.
  const QString newMedium =
      "new; caption=Media Type Name; id=editable |Enter Paper Type name; cost=0.00; fixed=0.00; unit=3; "
      "factor=1.0; premium=-; available=-; buttons=uAr; log=";
  // The unit is shown as a row of the selection, not as the stored number: 5 selects row 3 here,
  // and 1 selects row 0 in the next case. The log line repeats the premium text exactly as stored,
  // whatever the check box makes of it.
  QTest::newRow("first medium")
      << 0 << 4
      << "existing; caption=Media  ID; id=read-only PM-1|; cost=45.00; fixed=5.00; "
         "unit=3; factor=1; premium=off; available=on; buttons=UaR; log=PREMIUM=False";
  // Named like the last row, but not the last row: an ordinary medium.
  QTest::newRow("medium named Add New")
      << 1 << 4
      << "existing; caption=Media  ID; id=read-only PM-2|; cost=.000123; fixed=8.50; unit=0; factor=1.2; "
         "premium=on; available=off; buttons=UaR; log=PREMIUM=TRUE";
  // Unit 4 has no row in the selection, so the view leaves that control untouched. The cost "abc"
  // and the empty fixed cost both read as zero and appear as ".00".
  QTest::newRow("unknown unit, odd texts")
      << 2 << 4
      << "existing; caption=Media  ID; id=read-only PM-3|; cost=.00; fixed=.00; unit=-; factor=1.25; "
         "premium=off; available=off; buttons=UaR; log=PREMIUM=yes";
  // The last row of the list, index rowCount - 1, stands for a new medium. Position decides this,
  // not the name.
  QTest::newRow("last row") << 3 << 4 << newMedium;
  // With a single row, index 0 is the last one, so the new-medium form appears although the table
  // holds PM-1 at row 0.
  QTest::newRow("only the last row") << 0 << 1 << newMedium;
  QTest::newRow("no row") << -1 << 4 << QString();
  // Here -1 equals rowCount - 1, so a comparison with the last row alone would take it for a new
  // medium. A negative index has to be refused first.
  QTest::newRow("no rows at all") << -1 << 0 << QString();
  QTest::newRow("past the rows") << 4 << 4 << QString();
  // Index 26 is valid for a list of 40 rows but lies beyond the table's last row, 25. The result
  // is no view, not a read outside the table.
  QTest::newRow("past the table") << 26 << 40 << QString();
}

void TestMediaCore::formForChoice() {
  QFETCH(int, index);
  QFETCH(int, rowCount);
  QFETCH(QString, expected);
  const StringTable media = table(kStored);
  const auto view = mediaform::forChoice(index, rowCount, media, QStringLiteral("Enter Paper Type name"));
  // Whether there is a view is settled first. A failed QCOMPARE leaves the function, so the next
  // line compares contents only when a view was expected.
  QCOMPARE(view.has_value(), !expected.isEmpty());
  if (view) QCOMPARE(shown(*view), expected);
}

// The unit sets the largest number of decimals: six for unit 1, three for units such as 2 and 6.
// Trailing zeros are then dropped down to two decimals, and a zero before the point is omitted.
void TestMediaCore::costPrecision_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("unit");
  QTest::addColumn<QString>("shown");
  QTest::newRow("per square millimetre") << "0.000123"
                                         << "1"
                                         << ".000123";
  // Rounding to six decimals leaves 0.000000, which shrinks to the two decimals that are always
  // kept.
  QTest::newRow("per square millimetre, rounded to six") << "0.0000004"
                                                         << "1"
                                                         << ".00";
  // The seventh decimal rounds the sixth up: 0.0000126 becomes 0.000013.
  QTest::newRow("per square millimetre, six kept") << "0.0000126"
                                                   << "1"
                                                   << ".000013";
  // No more decimals than the value needs: the whole number fits the field.
  QTest::newRow("12.5 per square millimetre") << "12.5"
                                              << "1"
                                              << "12.50";
  // Three decimals turn 0.0125 into .013; the six of unit 1 would have kept .0125.
  QTest::newRow("per square centimetre") << "0.0125"
                                         << "2"
                                         << ".013";
  QTest::newRow("per square inch") << "0.08"
                                   << "3"
                                   << ".08";
  QTest::newRow("per square metre") << "1234.5"
                                    << "5"
                                    << "1234.50";
  QTest::newRow("zero per square metre") << "0"
                                         << "5"
                                         << ".00";
  QTest::newRow("half per square metre") << "0.5"
                                         << "5"
                                         << ".50";
  QTest::newRow("per square foot") << "3"
                                   << "6"
                                   << "3.00";
  QTest::newRow("per square foot, three decimals") << "3.1416"
                                                   << "6"
                                                   << "3.142";
  QTest::newRow("no number") << "abc"
                             << "5"
                             << ".00";
  // Three decimals would reduce this value to .00, so the result shows that a unit without a
  // selection row is not cut to them.
  QTest::newRow("unit 4 keeps every digit") << "0.000123"
                                            << "4"
                                            << ".000123";
  // Keeping every digit does not lift the minimum of two decimals, hence the added zero.
  QTest::newRow("empty unit keeps every digit") << "12.5"
                                                << ""
                                                << "12.50";
  QTest::newRow("unit as a padded text") << "0.000123"
                                         << " 1"
                                         << ".000123";
}

void TestMediaCore::costPrecision() {
  QFETCH(QString, stored);
  QFETCH(QString, unit);
  QTEST(mediaform::costText(stored, unit), "shown");
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the declaration, for its meta-object code to be compiled.
TESSIVO_TEST_MAIN(TestMediaCore, QCoreApplication)
#include "tst_media_core.moc"
