/*
 * Checks both directions of the exchange with the print service. On the way out, the artwork key
 * is split into two ids and the order's texts are turned into a JSON body, which is compared byte
 * for byte, so member order and number format count too. On the way back, the transport result,
 * the HTTP status and the raw answer are reduced to placed, not placed or unknown, along with the
 * job text and a count. Unknown is kept apart from not placed for cases where the order may have
 * gone through.
 */
#include <QApplication>
#include <QtTest>

#include "orders/PrintJob.h"
#include "platform/json/Write.h"
#include "support/TestEnv.h"

// The print job's body and the reading of the service's answer.
using printjob::Edge;
using printjob::Outcome;

// Lets the enum travel through a QVariant, which is how Qt Test stores its columns. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(printjob::Outcome)

namespace {
// A complete order that can be built. Its fixed values reappear in golden(), for example the key
// "12_345" as the ids "12" and "345", so a change here needs the same change there.
printjob::Input base() {
  printjob::Input in;
  in.apiKey = QStringLiteral("KEY");
  in.artworkKey = QStringLiteral("12_345");
  in.serverId = QStringLiteral("7");
  in.queueName = QStringLiteral("EPSON-9900-A");
  in.profileName = QStringLiteral("FAP310_Epson9900");
  in.widthText = QStringLiteral("50");
  in.heightText = QStringLiteral("40");
  in.metric = true;
  in.naturalWidthCm = 25;
  in.notes = QStringLiteral("N");
  in.orderRef = QStringLiteral("demo: R1");
  return in;
}

// The body with its varying members filled in; everything else as sent.
QByteArray golden(const char* frame, const char* scale, const char* edge, bool proof = false) {
  // The pieces are pasted together as text. The frame and edge arguments must therefore end in
  // their own comma, while the scale is a bare number whose comma follows in the next piece.
  return QByteArray(R"({"APIKey":"KEY","PublisherID":"12","ImageID":"345","ServerID":"7",)"
                    R"("QueueName":"EPSON-9900-A","ProfileName":"FAP310_Epson9900",)") +
         frame + R"("ImageX":0,"ImageY":0,"ImageScale":)" + scale +
         R"(,"ImageRotation":0,"ImageMirror":"none","Quantity":1,"OuterBorder1Size":0,"OuterBorder2Size":0,)"
         R"("InnerBorder1Size":0,"InnerBorder2Size":0,)" +
         edge +
         R"("CanvasCutLineType":"none","CropMarks":false,"BoundaryMarks":true,"JobNest":false,"JobCut":true,)"
         R"("JobLable":true,"Notes":"N","OrderRef":"demo: R1","JobHold":true,"OuterLeftMargin":0,)"
         R"("OuterRightMargin":0,"OuterTopMargin":0,"OuterBottomMargin":0,"JobRotation":0,"JobMirror":"none",)"
         R"("JobJustification":"left","JobShiftX":0,"JobShiftY":0,"Proof":)" +
         (proof ? "true" : "false") + R"(,"JobPriority":"high","ClientOrigin":"PVX app"})";
}
}  // namespace

class TestPrintJob : public QObject {
  Q_OBJECT
 private slots:
  void artworkKey_data();
  void artworkKey();
  void bodies_data();
  void bodies();
  void noNaturalWidthNoBody();
  void answers_data();
  void answers();
  void hugeJobAnswer();
};

void TestPrintJob::artworkKey_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("publisher");
  QTest::addColumn<QString>("image");
  // The publisher is read as a number, which drops the zeros. The image id stays text.
  QTest::newRow("leading zeros") << "0042_A17"
                                 << "42"
                                 << "A17";
  QTest::newRow("fraction cut") << "12.9_X"
                                << "12"
                                << "X";
  QTest::newRow("negative") << "-3_X"
                            << "-3"
                            << "X";
  // Text that does not start with a number counts as publisher 0 and does not make the key
  // invalid.
  QTest::newRow("letters") << "abc_X"
                           << "0"
                           << "X";
  // The image id ends at the first blank, so "77  (Sunset)" leaves "77".
  QTest::newRow("tail after blank") << "5_77  (Sunset)"
                                    << "5"
                                    << "77";
  // Only the first underscore splits the key.
  QTest::newRow("second underscore kept") << "5_7_8"
                                          << "5"
                                          << "7_8";
  QTest::newRow("ends with underscore") << "5_"
                                        << "5"
                                        << "";
  QTest::newRow("empty") << ""
                         << "0"
                         << "";
  // Without an underscore the whole key serves for both parts: read as a number it gives 0, and as
  // text it is the image id.
  QTest::newRow("no underscore") << "ABC"
                                 << "0"
                                 << "ABC";
  // A number too large is held at a fixed limit, which lies just below the largest signed 64-bit
  // value, instead of wrapping round to some other publisher.
  QTest::newRow("huge publisher") << "99999999999999999999999_1"
                                  << "9200000000000000000"
                                  << "1";
  // The 120 characters after the underscore are cut to 99.
  QTest::newRow("99 characters") << ("1_" + QString(120, 'x')) << "1" << QString(99, 'x');
}

void TestPrintJob::artworkKey() {
  QFETCH(QString, key);
  QFETCH(QString, publisher);
  QFETCH(QString, image);
  const printjob::ArtworkIds ids = printjob::splitArtworkKey(key);
  QCOMPARE(ids.publisherId, publisher);
  QCOMPARE(ids.imageId, image);
}

void TestPrintJob::bodies_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<bool>("metric");
  QTest::addColumn<double>("natural");
  QTest::addColumn<bool>("canvas");
  // Turned into an Edge by bodies(). In the rows below, 0 sends the fixed border members, 1 a
  // mirrored edge, 2 a sized edge of type "none" and 3 a coloured one.
  QTest::addColumn<int>("edge");
  QTest::addColumn<QString>("edgeText");
  QTest::addColumn<bool>("proof");
  QTest::addColumn<QByteArray>("body");
  // Without an edge the size is a plain integer 0. A chosen edge sends a real number instead, even
  // when it is zero.
  const char* none = R"("CanvasBorderSize":0,"CanvasBorderType":"mirror",)";
  // Centimetres become millimetres, so 50 goes as 500.0, and the scale is the width over the
  // natural width: 50 / 25 = 2.0. The edge text "9" must have no effect, as no edge is chosen.
  QTest::newRow("metric") << "50"
                          << "40" << true << 25.0 << false << 0 << "9" << false
                          << golden(R"("FrameWidth":500.0,"FrameHeight":400.0,)", "2.0", none);
  // Natural size in centimetres in either unit: 20 inch over 50.8 cm is 1.
  // 16 inch goes as 406.4 mm, the shortest text of that double.
  QTest::newRow("inch") << "20"
                        << "16" << false << 50.8 << false << 0 << "" << false
                        << golden(R"("FrameWidth":508.0,"FrameHeight":406.4,)", "1.0", none);
  // Canvas adds the FitFill member right after the frame, even with no edge.
  QTest::newRow("canvas") << "50"
                          << "40" << true << 25.0 << true << 0 << "" << false
                          << golden(R"("FrameWidth":500.0,"FrameHeight":400.0,"FitFill":"fill",)", "2.0",
                                    none);
  QTest::newRow("mirror edge") << "50"
                               << "40" << true << 25.0 << true << 1 << "3" << false
                               << golden(R"("FrameWidth":500.0,"FrameHeight":400.0,"FitFill":"fill",)", "2.0",
                                         R"("CanvasBorderSize":30.0,"CanvasBorderType":"mirror",)");
  // The edge follows the order's unit as the frame does: 2 inch is 50.8 mm. The type is "none"
  // here too, so only the size tells this from an order without an edge.
  QTest::newRow("white edge, inch") << "20"
                                    << "16" << false << 50.8 << false << 2 << "2" << false
                                    << golden(R"("FrameWidth":508.0,"FrameHeight":406.4,)", "1.0",
                                              R"("CanvasBorderSize":50.8,"CanvasBorderType":"none",)");
  // The colour member is sent for this kind of edge only. bodies() sets the same colour for every
  // row, so the other rows show that it is left out.
  QTest::newRow("colour edge") << "50"
                               << "40" << true << 25.0 << false << 3 << "3" << false
                               << golden(R"("FrameWidth":500.0,"FrameHeight":400.0,)", "2.0",
                                         R"("CanvasBorderSize":30.0,"CanvasBorderType":"colour",)"
                                         R"("CanvasBorderColour":{"r":12,"g":34,"b":56},)");
  // An edge chosen without a size is sent as 0.0 and keeps its type.
  QTest::newRow("empty edge field") << "50"
                                    << "40" << true << 25.0 << false << 1 << "" << false
                                    << golden(R"("FrameWidth":500.0,"FrameHeight":400.0,)", "2.0",
                                              R"("CanvasBorderSize":0.0,"CanvasBorderType":"mirror",)");
  // A comma is a decimal point, as the price reads it.
  QTest::newRow("decimal comma") << "29,7"
                                 << "21" << true << 29.7 << false << 1 << "0,5" << false
                                 << golden(R"("FrameWidth":297.0,"FrameHeight":210.0,)", "1.0",
                                           R"("CanvasBorderSize":5.0,"CanvasBorderType":"mirror",)");
  // Texts that are no numbers count as 0, so the scale is 0 / 25 = 0.0. The body can still be
  // built, because that does not depend on the size typed.
  QTest::newRow("proof, letters") << "abc"
                                  << "" << true << 25.0 << false << 0 << "" << true
                                  << golden(R"("FrameWidth":0.0,"FrameHeight":0.0,)", "0.0", none, true);
  // Reals far from 1 go without an exponent.
  QTest::newRow("tiny print") << "0.001"
                              << "0.001" << true << 20.32 << true << 1 << "0.000005" << false
                              << golden(R"("FrameWidth":0.01,"FrameHeight":0.01,"FitFill":"fill",)",
                                        "0.000049212598425",
                                        R"("CanvasBorderSize":0.00005,"CanvasBorderType":"mirror",)");
  // The width of 10^14 cm goes as 10^15 mm with all its digits written out, and dividing by a
  // natural width of 1 leaves the scale at 10^14.
  QTest::newRow("huge print") << "100000000000000"
                              << "100000000000000" << true << 1.0 << false << 0 << "" << false
                              << golden(
                                     R"("FrameWidth":1000000000000000.0,"FrameHeight":1000000000000000.0,)",
                                     "100000000000000.0", none);
  // 10 / 3 has no end, so it is cut to fifteen places after the point.
  QTest::newRow("fifteen decimals at most")
      << "10"
      << "10" << true << 3.0 << false << 0 << "" << false
      << golden(R"("FrameWidth":100.0,"FrameHeight":100.0,)", "3.333333333333333", none);
  // 20 / 25.4 is 0.7874015748031496..., which rounds to 0.787401574803150 at fifteen places. The
  // closing zero is then dropped.
  QTest::newRow("20 cm of 25.4 cm") << "20"
                                    << "16" << true << 25.4 << false << 0 << "" << false
                                    << golden(R"("FrameWidth":200.0,"FrameHeight":160.0,)",
                                              "0.78740157480315", none);
}

void TestPrintJob::bodies() {
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(bool, metric);
  QFETCH(double, natural);
  QFETCH(bool, canvas);
  QFETCH(int, edge);
  QFETCH(QString, edgeText);
  QFETCH(bool, proof);
  QFETCH(QByteArray, body);
  printjob::Input in = base();
  in.widthText = width;
  in.heightText = height;
  in.metric = metric;
  in.naturalWidthCm = natural;
  in.canvas = canvas;
  // A plain cast without a range check, so the rows must keep to the numbers the enum has.
  in.edge = Edge(edge);
  in.edgeText = edgeText;
  in.edgeRed = 12;
  in.edgeGreen = 34;
  in.edgeBlue = 56;
  in.proof = proof;
  QVERIFY(printjob::canBuild(in));
  // As it goes on the wire.
  QCOMPARE(json::dump(printjob::body(in)), body);
}

void TestPrintJob::noNaturalWidthNoBody() {
  printjob::Input in = base();
  // The natural width is what the scale is divided by, so zero or less leaves no body to send. The
  // smallest width tried above zero, 0.01, is enough.
  in.naturalWidthCm = 0;
  QVERIFY(!printjob::canBuild(in));
  in.naturalWidthCm = -1;
  QVERIFY(!printjob::canBuild(in));
  in.naturalWidthCm = 0.01;
  QVERIFY(printjob::canBuild(in));
}

void TestPrintJob::answers_data() {
  // The transport code and the status are passed on as they are. The rows with 102 carry an HTTP
  // status from the service; in the others the code itself says how far the request came.
  QTest::addColumn<int>("transport");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<Outcome>("outcome");
  QTest::addColumn<QString>("job");  // "-": none
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("refused");
  QTest::newRow("J1234") << 102 << 200 << QByteArray(R"({"Count":1,"JobID":["J1234"]})") << Outcome::Placed
                         << "J1234" << 1 << false;
  // Several jobs are joined with the quotes and comma that stood between them in the answer,
  // without the outermost quotes: A1","B2.
  QTest::newRow("two jobs") << 102 << 200 << QByteArray(R"({"Count":2,"JobID":["A1","B2"]})")
                            << Outcome::Placed << "A1\",\"B2" << 2 << false;
  // The count is held to the number of jobs named, so 5 with one job becomes 1.
  QTest::newRow("count above the jobs named")
      << 102 << 200 << QByteArray(R"({"Count":5,"JobID":["J1"]})") << Outcome::Placed << "J1" << 1 << false;
  // A count without a job number is a contradiction. The order may exist, so it is neither placed
  // nor ruled out, and the count is still reported.
  QTest::newRow("none") << 102 << 200 << QByteArray(R"({"Count":1})") << Outcome::Unknown << "-" << 1
                        << false;
  QTest::newRow("null") << 102 << 200 << QByteArray(R"({"Count":1,"JobID":null})") << Outcome::Unknown << "-"
                        << 1 << false;
  // A percent-encoded answer is decoded before it is read as JSON.
  QTest::newRow("encoded") << 102 << 200
                           << QByteArray("%7B%22Count%22%3A1%2C%22JobID%22%3A%5B%22J77%22%5D%7D")
                           << Outcome::Placed << "J77" << 1 << false;
  QTest::newRow("empty array") << 102 << 200 << QByteArray(R"({"Count":1,"JobID":[]})") << Outcome::Unknown
                               << "-" << 1 << false;
  // The opposite contradiction: a job is named but none is counted. The outcome is unknown, and
  // the job text is left unset so that nobody relies on it.
  QTest::newRow("count 0") << 102 << 200 << QByteArray(R"({"Count":0,"JobID":["J1"]})") << Outcome::Unknown
                           << "-" << 0 << false;
  // Read, and no job counted or named: clearly not placed.
  QTest::newRow("count 0, no jobs") << 102 << 200 << QByteArray(R"({"Count":0,"JobID":[]})")
                                    << Outcome::NotPlaced << "-" << 0 << false;
  QTest::newRow("count 0, no JobID") << 102 << 200 << QByteArray(R"({"Count":0})") << Outcome::NotPlaced
                                     << "-" << 0 << false;
  QTest::newRow("count 0, null JobID")
      << 102 << 200 << QByteArray(R"({"Count":0,"JobID":null})") << Outcome::NotPlaced << "-" << 0 << false;
  // A missing count is taken as 0, which gives the same result as a named job with a count of 0.
  QTest::newRow("no count") << 102 << 200 << QByteArray(R"({"JobID":["J1"]})") << Outcome::Unknown << "-" << 0
                            << false;
  QTest::newRow("empty answer") << 102 << 200 << QByteArray() << Outcome::Unknown << "-" << 0 << false;
  QTest::newRow("not json") << 102 << 200 << QByteArray("<html>") << Outcome::Unknown << "-" << 0 << false;
  // The refusal is a plain text, not JSON, and is recognised in any letter case. It is the one row
  // that sets refused.
  QTest::newRow("refusal, small letters")
      << 102 << 200 << QByteArray("invalid request") << Outcome::NotPlaced << "-" << 0 << true;
  // Unlike a JSON answer, a refusal is looked for in the text as it came. In encoded form it is
  // just an answer that cannot be read.
  QTest::newRow("refusal only encoded")
      << 102 << 200 << QByteArray("Invalid%20Request") << Outcome::Unknown << "-" << 0 << false;
  // A status of 403 settles the outcome before the body is looked at, so the job named there is
  // ignored and the count stays 0.
  QTest::newRow("client error status")
      << 102 << 403 << QByteArray(R"({"Count":1,"JobID":["J1"]})") << Outcome::NotPlaced << "-" << 0 << false;
  // A server error leaves open whether the job was made before it, so unlike 403 it is not taken
  // as a no.
  QTest::newRow("server error page") << 102 << 500 << QByteArray("<html>oops</html>") << Outcome::Unknown
                                     << "-" << 0 << false;
  // In this row and the next two the request did not reach the service, so it is certain that no
  // job exists and the order can be sent again.
  QTest::newRow("nobody answered") << 7 << 0 << QByteArray() << Outcome::NotPlaced << "-" << 0 << false;
  QTest::newRow("never set up") << 2 << 0 << QByteArray() << Outcome::NotPlaced << "-" << 0 << false;
  QTest::newRow("client already busy") << 93 << 0 << QByteArray() << Outcome::NotPlaced << "-" << 0 << false;
  // The request had gone out, and the service may have acted on it although no answer came back.
  QTest::newRow("timed out after sending")
      << 28 << 0 << QByteArray() << Outcome::Unknown << "-" << 0 << false;
  // The status of 200 does not help when the transfer broke off: half an answer cannot show
  // whether a job was made.
  QTest::newRow("dropped mid-answer")
      << 18 << 200 << QByteArray(R"({"Cou)") << Outcome::Unknown << "-" << 0 << false;
}

void TestPrintJob::answers() {
  QFETCH(int, transport);
  QFETCH(int, status);
  QFETCH(QByteArray, raw);
  QFETCH(Outcome, outcome);
  QFETCH(QString, job);
  QFETCH(int, count);
  QFETCH(bool, refused);
  const printjob::Answer a = printjob::readAnswer(transport, status, raw);
  QCOMPARE(int(a.outcome), int(outcome));
  // An unset job text and an empty one are different results, which is why the rows use "-" for
  // none.
  QCOMPARE(a.jobText.has_value(), job != QLatin1String("-"));
  if (a.jobText) QCOMPARE(*a.jobText, job);
  QCOMPARE(a.count, count);
  QCOMPARE(a.refused, refused);
}

// Count 2^40 and 100,000 job numbers: the count stays within the order's
// limit and the job text is short enough to show and log.
void TestPrintJob::hugeJobAnswer() {
  // The low 32 bits of 2^40 are all zero. Cut down to an int before being limited, the count would
  // read as 0 and the order would no longer count as placed.
  QByteArray raw = R"({"Count":1099511627776,"JobID":[)";
  for (int i = 0; i < 100000; ++i) raw += (i ? ",\"J" : "\"J") + QByteArray::number(i) + '"';
  raw += "]}";
  const printjob::Answer a = printjob::readAnswer(102, 200, raw);
  QCOMPARE(int(a.outcome), int(Outcome::Placed));
  // Two limits apply: the jobs named bring the count down to 100,000, and the order's own limit
  // brings it to 1000.
  QCOMPARE(a.count, 1000);
  QVERIFY(a.jobText.has_value());
  // The text fills the cap exactly and starts with the first job, so it is the end that is cut
  // off.
  QCOMPARE(a.jobText->size(), printjob::kMaxJobTextChars);
  QVERIFY(a.jobText->startsWith(QStringLiteral("J0\",\"J1\"")));
}

TESSIVO_TEST_MAIN(TestPrintJob, QApplication)
#include "tst_printjob.moc"
