/*
 * Drives the media pricing controls of one shared window against a fake service, and checks what
 * is shown, what is sent and what is logged. A typical case sets the fake's answer, loads the list
 * with PVXpublisherMedia, chooses rows, clicks a button and then reads the form, the recorded
 * requests and the log. Window and fake outlive a single case: init clears the fake's settings and
 * the log, but not the chosen rows or the fake's stored media. The order of the slots and the
 * restoring steps inside them therefore matter.
 */
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "platform/NumberText.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using Json = nlohmann::ordered_json;
using servicewindow::logTexts;
using servicewindow::rows;

// The media pricing form and the publisher pricing controls in the window,
// against the fake service: what a choice shows, which buttons it enables,
// what each of the form's three buttons sends and logs, and the reload that
// follows whatever the answer.
class TestMediaWindow : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls initTestCase once before the first case, init before each data row and
  // cleanupTestCase once at the end. The test slots run in the order they are declared, which the
  // last one depends on.
  void initTestCase();
  void init();
  void cleanupTestCase();

  void formFromStoredRows_data();
  void formFromStoredRows();
  void changeToNoRowLeavesTheForm();
  void costShowsEveryDigit_data();
  void costShowsEveryDigit();
  void costUnitEnablesUpdateAll_data();
  void costUnitEnablesUpdateAll();
  void bodiesFromTheForm_data();
  void bodiesFromTheForm();
  void outcomeLines_data();
  void outcomeLines();
  void refusedRemovalKeepsTheMediumListed();
  void addThenRemoveRoundTrip();
  void noCostUnitSendsNothing();
  void failedReloadLeavesNoMediumToActOn();
  void factorsUpdateMarkerAsWord_data();
  void factorsUpdateMarkerAsWord();
  // Last: it leaves the fake without media.
  void removingEveryMediumLeavesTheNewMediumForm();

 private:
  // Stands outside the slots section, so that Qt Test does not run it as a test of its own.
  void loadThreeMedia();
  FakeService m_fake;
};

namespace {

// Path of the list request. The three change requests lie below it, see pathOf, and the tests
// count requests to this exact path to see whether a reload took place.
const QString kList = QStringLiteral("/core/publisher/medias");

// Builds one medium in the shape of the service's list. The unit is the service's code, not a row
// of the pop-up: code 1 shows as Square mm, 5 as Square Meter and 6 as Square feet.
Json medium(const char* id, const char* name, double cost, int unit, double fixed, double factor,
            bool premium, bool available) {
  return Json{{"MediaID", id},      {"MediaName", name},       {"CostValue", cost},
              {"CostUnit", unit},   {"FixedCostValue", fixed}, {"MediaFactor", factor},
              {"Premium", premium}, {"Available", available}};
}

// Count is taken from the array, so the two cannot disagree. The argument has to be an array,
// because size() of a single object would count its keys.
QByteArray listAnswer(const Json& media) {
  return QByteArray::fromStdString(Json{{"Count", media.size()}, {"Medias", media}}.dump());
}

// Three media; the second is named like the row that starts a new one and
// costs a fraction of a cent per square millimetre.
QByteArray threeMedia() {
  // The units differ from medium to medium, and PM-2 alone is premium and withdrawn, so a value
  // taken from the wrong row shows up in the text of form(). PM-2's name would mislead code that
  // knows the last row by its text.
  return listAnswer(Json::array({
      medium("PM-1", "Fine Art Paper 310g", 45, 5, 5, 1, false, true),
      medium("PM-2", "Add New", 0.000123, 1, 8.5, 1.2, true, false),
      medium("PM-3", "Photo Lustre 260g", 3, 6, 2.5, 1.25, false, true),
  }));
}

QString pathOf(const QString& request) {
  return kList + "/" + request;
}

// A word other than update and add yields the remove button, so the request names in the data rows
// must be spelt exactly.
PushButton* buttonOf(W_Main& w, const QString& request) {
  return request == "update" ? w.PushButton_updateMedia
         : request == "add"  ? w.PushButton_AddNewMedia
                             : w.PushButton_RemoveMedia;
}

// The lines a button wrote before its reload began.
QStringList requestLines() {
  // The reload's first line is the cut; without it the whole log is returned. The log has to be
  // cleared between the load and the click, or the load's own query line would make the cut.
  QStringList lines = logTexts();
  const int reload = int(lines.indexOf(QStringLiteral("PVX Publisher Media query")));
  return reload < 0 ? lines : lines.mid(0, reload);
}

// What the form shows, one item per control.
QString form(const W_Main& w) {
  // One string for the whole form lets a data row compare the controls at once and lets a failure
  // show them together. In the last item a capital letter means enabled: UaR is update and remove
  // enabled, add disabled. The text after the bar is the placeholder.
  const PopupMenu* units = w.PopupMenu_MediaCostUnit;
  return QStringList{
      w.Label_IDname->text(),
      QString(w.TextField_MediaID->isReadOnly() ? "read-only " : "editable ") + w.TextField_MediaID->text() +
          "|" + w.TextField_MediaID->placeholderText(),
      w.TextField_MediaCostValues->text() + " per " + units->SelectedRowText(),
      w.TextField_MediaFixedCostValue->text(),
      w.TextField_MediaFactor->text(),
      QString(w.CheckBox_isPremium->Value() ? "premium" : "standard") +
          (w.CheckBox_isAvailable->Value() ? " available" : " withdrawn"),
      QString(w.PushButton_updateMedia->isEnabled() ? "U" : "u") +
          (w.PushButton_AddNewMedia->isEnabled() ? "A" : "a") +
          (w.PushButton_RemoveMedia->isEnabled() ? "R" : "r"),
  }
      .join(QStringLiteral("; "));
}

}  // namespace

void TestMediaWindow::initTestCase() {
  // A failure here makes Qt Test skip the test functions, which cannot do without the window and
  // the fake.
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::setPublishers(servicewindow::window(), 1);  // so that the print media reload asks
}

void TestMediaWindow::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  servicewindow::window().APIkey = m_fake.apiKey();
}

void TestMediaWindow::cleanupTestCase() {
  m_fake.stop();
}

// The media list answered with three media, the first of them shown.
void TestMediaWindow::loadThreeMedia() {
  // Replaces the fake's own list, so that rows and values are known numbers. The load itself
  // chooses row 0, as the first data row of formFromStoredRows shows.
  m_fake.setAnswer(kList, 200, threeMedia(), "application/json");
  servicewindow::window().PVXpublisherMedia();
}

void TestMediaWindow::formFromStoredRows_data() {
  QTest::addColumn<QList<int>>("choices");  // rows chosen after the load, in turn
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QStringList>("log");  // after the load's own lines

  // Traced from PM-1: cost 45 with unit 5 gives 45.00 per Square Meter, the fixed cost 5 gives
  // 5.00, and the factor 1 is shown without decimals.
  const QString first =
      "Media  ID; read-only PM-1|; 45.00 per Square Meter; 5.00; 1; standard available; UaR";
  // The load's own choice of the first medium writes one PREMIUM line, so the expected logs begin
  // with PREMIUM=False. A medium chosen afterwards adds its own line and the last row adds none:
  // {1, 3} gives two lines, not three.
  QTest::newRow("the load shows the first medium") << QList<int>{} << first << QStringList{"PREMIUM=False"};
  QTest::newRow("a medium named like the last row")
      << QList<int>{1}
      << "Media  ID; read-only PM-2|; .000123 per Square mm; 8.50; 1.2; premium withdrawn; UaR"
      << QStringList{"PREMIUM=False", "PREMIUM=True"};
  QTest::newRow("price per square foot")
      << QList<int>{2}
      << "Media  ID; read-only PM-3|; 3.00 per Square feet; 2.50; 1.25; standard available; UaR"
      << QStringList{"PREMIUM=False", "PREMIUM=False"};
  // The check boxes keep what the medium before left.
  QTest::newRow("the last row after a premium medium")
      << QList<int>{1, 3}
      << "Media Type Name; editable |Enter Paper Type name; 0.00 per Square Meter; 0.00; 1.0; premium "
         "withdrawn; uAr"
      << QStringList{"PREMIUM=False", "PREMIUM=True"};
  // Going back has to undo what the new-medium form changed: label, read-only state, placeholder
  // and buttons. The expected text is therefore the very one of the first load.
  QTest::newRow("back to a medium from the last row")
      << QList<int>{3, 0} << first << QStringList{"PREMIUM=False", "PREMIUM=False"};
}

void TestMediaWindow::formFromStoredRows() {
  QFETCH(QList<int>, choices);
  W_Main& w = servicewindow::window();
  loadThreeMedia();
  // Three media give four rows: the pop-up ends with a row of its own, here row 3, and row 1
  // carries the same text. The tests therefore choose rows by index.
  QCOMPARE(rows(w.PopupMenu_MediaPricing),
           (QStringList{"Fine Art Paper 310g", "Add New", "Photo Lustre 260g", "Add New"}));
  for (int row : choices) w.PopupMenu_MediaPricing->SetSelectedRowIndex(row);
  QTEST(form(w), "shown");
  QStringList log = logTexts();
  // Skips the load's lines up to the one for the third medium. If that line were missing, indexOf
  // would give -1 and the whole log would be compared.
  log = log.mid(log.indexOf(QStringLiteral("Adding media 3")) + 1);
  QTEST(log, "log");
}

void TestMediaWindow::changeToNoRowLeavesTheForm() {
  W_Main& w = servicewindow::window();
  loadThreeMedia();
  // Row 1 is the premium, withdrawn medium, so a silent fall back to the first medium would change
  // the form's text.
  w.PopupMenu_MediaPricing->SetSelectedRowIndex(1);
  const QString before = form(w);
  testenv::clearLog();
  QSignalSpy changes(w.PopupMenu_MediaPricing, &PopupMenu::Change);
  w.PopupMenu_MediaPricing->SetSelectedRowIndex(-1);
  // The signal does fire, so the unchanged form and the empty log show how -1 is handled and not
  // that nobody was told.
  QCOMPARE(changes.count(), 1);
  QCOMPARE(form(w), before);
  QVERIFY(logTexts().isEmpty());
}

// The 54-pixel cost field shows the whole number it holds: a cost of 12.5
// per square millimetre must not read as .500000. Its unit's precision
// stays (0.000123 keeps its digits), with no more decimals than needed.
void TestMediaWindow::costShowsEveryDigit_data() {
  QTest::addColumn<double>("cost");
  QTest::addColumn<int>("unit");
  QTest::addColumn<double>("fixed");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("fixedShown");
  QTest::addColumn<bool>("fits");  // whole in the field; else it shows its first digits
  // clang-format off
  QTest::newRow("12.5 per mm2")          << 12.5        << 1 << 5.0    << "12.50"     << "5.00"    << true;
  // Below 1 the zero before the point is dropped, and at least two decimals stay: .000123, .00 and
  // 12.50. Per square millimetre the cost is rounded to six decimals, so 1.2345678 becomes
  // 1.234568.
  QTest::newRow("a fraction of a cent")  << 0.000123    << 1 << 0.0    << ".000123"   << ".00"     << true;
  QTest::newRow("rounded to six")        << 1.2345678   << 1 << 0.0    << "1.234568"  << ".00"     << true;
  QTest::newRow("per cm2")               << 45.125      << 2 << 12.75  << "45.125"    << "12.75"   << true;
  QTest::newRow("large per m2")          << 98765.5     << 5 << 1234.5 << "98765.50"  << "1234.50" << true;
  QTest::newRow("too long for any font") << 987654.123456 << 1 << 0.0  << "987654.123456" << ".00" << false;
  // clang-format on
}

void TestMediaWindow::costShowsEveryDigit() {
  QFETCH(double, cost);
  QFETCH(int, unit);
  QFETCH(double, fixed);
  QFETCH(bool, fits);
  W_Main& w = servicewindow::window();
  // Shown and exposed first, so that the text room and cursor rectangle read below are those of a
  // window on screen.
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  m_fake.setAnswer(kList, 200,
                   listAnswer(Json::array({medium("PM-9", "Rag 300g", cost, unit, fixed, 1, false, true)})),
                   "application/json");
  w.PVXpublisherMedia();
  QCOMPARE(w.PopupMenu_MediaPricing->SelectedRowIndex(), 0);
  TextField* field = w.TextField_MediaCostValues;
  QTEST(field->text(), "shown");
  QTEST(w.TextField_MediaFixedCostValue->text(), "fixedShown");
  for (TextField* f : {field, w.TextField_MediaFixedCostValue}) {
    // The fields keep their width: the text has to be made to fit the field, not the field
    // widened.
    QCOMPARE(f->width(), 54);
    // The first digit is where the field shows from.
    QCOMPARE(f->cursorPosition(), 0);
    // A field scrolled to its end would hide the leading digits, so the start of the text has to
    // lie in the visible rectangle as well.
    QVERIFY(f->rect().contains(f->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
    const int width = QFontMetrics(f->font()).horizontalAdvance(f->text());
    // The flag describes the cost, but it skips the width checks for both fields.
    if (!fits) continue;
    QVERIFY2(width <= f->textRoom(),
             qPrintable(QStringLiteral("%1: %2 px in %3 px").arg(f->text()).arg(width).arg(f->textRoom())));
    // Narrower letters only where the plain ones would not fit.
    if (f->font().stretch() != w.TextField_MediaID->font().stretch())
      QVERIFY(QFontMetrics(w.TextField_MediaID->font()).horizontalAdvance(f->text()) > f->textRoom());
    QVERIFY(f->font().stretch() == w.TextField_MediaID->font().stretch() || f->font().stretch() >= 80);
  }
  // Looked at by eye: TESSIVO_SHOT names a folder for the media form's pictures.
  if (const QString folder = qEnvironmentVariable("TESSIVO_SHOT"); !folder.isEmpty()) {
    // Grows the rectangle to the left and upwards: 190 x 50 from the field's corner becomes 300 x
    // 100, beginning 110 pixels left of the field and 50 above it. pos() is relative to the
    // parent, which is why the parent is grabbed.
    const QRect form = QRect(field->pos(), QSize(190, 50)).adjusted(-110, -50, 0, 0);
    QVERIFY(field->parentWidget()->grab(form).save(folder + "/media-" + QTest::currentDataTag() + ".png"));
  }
  // Sent back as shown: the same number.
  w.PushButton_updateMedia->click();
  // Compared with the text and not with the cost given to the fake: 1.2345678 is shown as
  // 1.234568, and that rounded number is what goes back.
  const Json sent = m_fake.requests(kList + "/update").last().json();
  QCOMPARE(sent["CostValue"].get<double>(), NumberText::Val(field->text()));
}

void TestMediaWindow::costUnitEnablesUpdateAll_data() {
  QTest::addColumn<QList<int>>("choices");
  QTest::addColumn<bool>("enabled");
  // Row 0 has to count as a choice, and the last step of a sequence decides: {3, -1} ends
  // disabled, {-1, 2} enabled.
  QTest::newRow("first row") << QList<int>{0} << true;
  QTest::newRow("last row") << QList<int>{4} << true;
  QTest::newRow("a row, then none") << QList<int>{3, -1} << false;
  QTest::newRow("none, then a row") << QList<int>{-1, 2} << true;
}

void TestMediaWindow::costUnitEnablesUpdateAll() {
  QFETCH(QList<int>, choices);
  W_Main& w = servicewindow::window();
  w.PopupMenu_CostUnit_Open();
  QVERIFY(!w.PushButton_updateAll->isEnabled());
  for (int row : choices) w.PopupMenu_CostUnit->SetSelectedRowIndex(row);
  QTEST(w.PushButton_updateAll->isEnabled(), "enabled");
  // Back to no choice, since the cases that follow share the window.
  w.PopupMenu_CostUnit->SetSelectedRowIndex(-1);
}

void TestMediaWindow::bodiesFromTheForm_data() {
  QTest::addColumn<QString>("request");
  QTest::addColumn<QList<int>>("choices");  // rows of the media pop-up chosen in turn
  QTest::addColumn<int>("unitRow");         // row of the cost-unit pop-up chosen then; -1: as the form set it
  QTest::addColumn<QStringList>("typed");   // identifier, factor, cost; a null text leaves the field
  QTest::addColumn<QByteArray>("expected");  // the body after "APIKey"

  const QStringList asShown{QString(), QString(), QString()};
  QTest::newRow("update the medium named like the last row, a price per square millimetre")
      << "update" << QList<int>{1} << -1 << asShown
      << QByteArray(R"("MediaID":"PM-2","MediaName":"Add New","MediaFactor":1.2,"Premium":true,)"
                    R"("CostValue":0.000123,"CostUnit":1,"FixedCostValue":8.5,"Available":false})");
  // The unit travels as its code, not as its row: row 4 becomes CostUnit 6, row 3 becomes 5 and
  // row 0 becomes 1. An update sends the factor as a number, here the typed 1.5.
  QTest::newRow("update with square feet and a typed factor")
      << "update" << QList<int>{0} << 4 << QStringList{QString(), "1.5", QString()}
      << QByteArray(R"("MediaID":"PM-1","MediaName":"Fine Art Paper 310g","MediaFactor":1.5,"Premium":false,)"
                    R"("CostValue":45.0,"CostUnit":6,"FixedCostValue":5.0,"Available":true})");
  QTest::newRow("update with square metre, the cost as shown")
      << "update" << QList<int>{2} << 3 << asShown
      << QByteArray(R"("MediaID":"PM-3","MediaName":"Photo Lustre 260g","MediaFactor":1.25,"Premium":false,)"
                    R"("CostValue":3.0,"CostUnit":5,"FixedCostValue":2.5,"Available":true})");
  // The check boxes keep what the premium, withdrawn medium left.
  QTest::newRow("add as the new-medium form leaves it, a name typed")
      << "add" << QList<int>{1, 3} << -1 << QStringList{"Baryta 315g", QString(), QString()}
      << QByteArray(R"("MediaName":"Baryta 315g","MediaFactor":"1.0","PremiumFactor":true,"CostValue":0.0,)"
                    R"("CostUnit":5,"FixedCostValue":0.0,"Available":true})");
  // An add sends the factor as the text typed, so the comma of 1,5 survives, and names the flag
  // PremiumFactor where an update says Premium. It carries no MediaID.
  QTest::newRow("add with the factor as typed and square millimetres")
      << "add" << QList<int>{3} << 0 << QStringList{"Rag 300", "1,5", "0.00042"}
      << QByteArray(R"("MediaName":"Rag 300","MediaFactor":"1,5","PremiumFactor":false,"CostValue":0.00042,)"
                    R"("CostUnit":1,"FixedCostValue":0.0,"Available":true})");
  QTest::newRow("remove the shown medium")
      << "remove" << QList<int>{2} << -1 << asShown << QByteArray(R"("MediaID":"PM-3"})");
}

void TestMediaWindow::bodiesFromTheForm() {
  QFETCH(QString, request);
  QFETCH(QList<int>, choices);
  QFETCH(int, unitRow);
  QFETCH(QStringList, typed);
  QFETCH(QByteArray, expected);
  W_Main& w = servicewindow::window();
  loadThreeMedia();
  // Rows first, then the unit, then the typed texts: choosing a row fills the form again and would
  // overwrite them.
  for (int row : choices) w.PopupMenu_MediaPricing->SetSelectedRowIndex(row);
  if (unitRow >= 0) w.PopupMenu_MediaCostUnit->SetSelectedRowIndex(unitRow);
  TextField* fields[] = {w.TextField_MediaID, w.TextField_MediaFactor, w.TextField_MediaCostValues};
  for (int i = 0; i < 3; ++i)
    if (!typed[i].isNull()) fields[i]->setText(typed[i]);
  // Forgets the load's list request, so that the one counted below is the reload after the click.
  m_fake.clearRequests();

  // click() does nothing on a disabled button, so this check names the cause where otherwise a
  // body would just be missing.
  QVERIFY(buttonOf(w, request)->isEnabled());
  buttonOf(w, request)->click();

  // Compared as text, so the order of the keys and the format of the numbers count too. A list of
  // one also says that the click sent a single request.
  QCOMPARE(servicewindow::bodies(m_fake, pathOf(request)),
           QList<QByteArray>{R"({"APIKey":")" + m_fake.apiKey().toUtf8() + "\"," + expected});
  // The publisher's media are reloaded; only an update reloads the print media too.
  QCOMPARE(m_fake.requests(kList).size(), 1);
  QCOMPARE(m_fake.requests("/pvx/medias").size(), request == "update" ? 1 : 0);
}

void TestMediaWindow::outcomeLines_data() {
  QTest::addColumn<QString>("request");
  QTest::addColumn<QByteArray>("answer");  // empty: the fake's own
  QTest::addColumn<bool>("dropped");       // the connection closes without an answer
  QTest::addColumn<QStringList>("lines");

  // A normal outcome has three lines: the request line, the check line, then success or a failure
  // that quotes the answer. When the connection drops, a PVXError line takes the place of the
  // request line and the failure quotes nothing.
  const QString updated = "Valid Media Updaterequest", added = "Valid Media Add request",
                removed = "Valid Media Remove request", check = "Let's check the result",
                success = "Update success";
  QTest::newRow("update accepted") << "update" << QByteArray() << false
                                   << QStringList{updated, check, success};
  QTest::newRow("update accepted, lower case")
      << "update" << QByteArray("success") << false << QStringList{updated, check, success};
  // The marker has to stand in the answer as a word of its own, in capitals or not, after
  // percent-decoding. %53uccess reads as Success and is accepted, while Unsuccessful holds the
  // letters but not the word.
  QTest::newRow("update accepted, percent-encoded")
      << "update" << QByteArray("%53uccess") << false << QStringList{updated, check, success};
  QTest::newRow("update unsuccessful")
      << "update" << QByteArray(R"({"Message":"Unsuccessful"})") << false
      << QStringList{updated, check, R"(Update Failure: {"Message":"Unsuccessful"})"};
  QTest::newRow("update refused") << "update" << QByteArray(R"({"Message":"Media not found"})") << false
                                  << QStringList{updated, check,
                                                 R"(Update Failure: {"Message":"Media not found"})"};
  QTest::newRow("update dropped") << "update" << QByteArray() << true
                                  << QStringList{"PVXError: API  update mediasError:*", check,
                                                 "Update Failure: "};
  QTest::newRow("add accepted") << "add" << QByteArray() << false << QStringList{added, check, success};
  // An add is judged by another marker, the word PaperMediaID. A bare Success fails here, the
  // identifier in lower case passes, and NoPaperMediaIDs fails because the letters stand inside a
  // longer word.
  QTest::newRow("add: success without the new identifier")
      << "add" << QByteArray(R"({"Message":"Success"})") << false
      << QStringList{added, check, R"(Update Failure: {"Message":"Success"})"};
  QTest::newRow("add: the identifier inside a longer word")
      << "add" << QByteArray("NoPaperMediaIDs") << false
      << QStringList{added, check, "Update Failure: NoPaperMediaIDs"};
  QTest::newRow("add: the identifier in lower case")
      << "add" << QByteArray(R"({"papermediaid":"PM-9"})") << false << QStringList{added, check, success};
  QTest::newRow("add dropped") << "add" << QByteArray() << true
                               << QStringList{"PVXError: API  add mediasError:*", check, "Update Failure: "};
  QTest::newRow("remove accepted in capitals")
      << "remove" << QByteArray("SUCCESS") << false << QStringList{removed, check, success};
  QTest::newRow("remove unsuccessful") << "remove" << QByteArray("Unsuccessful") << false
                                       << QStringList{removed, check, "Update Failure: Unsuccessful"};
  QTest::newRow("remove dropped") << "remove" << QByteArray() << true
                                  << QStringList{"PVXError: API  remove mediasError:*", check,
                                                 "Update Failure: "};
}

void TestMediaWindow::outcomeLines() {
  QFETCH(QString, request);
  QFETCH(QByteArray, answer);
  QFETCH(bool, dropped);
  QFETCH(QStringList, lines);
  W_Main& w = servicewindow::window();
  loadThreeMedia();
  // Adding is enabled on the last row, 3, while update and remove need a medium, here row 0.
  w.PopupMenu_MediaPricing->SetSelectedRowIndex(request == "add" ? 3 : 0);
  if (request == "add") w.TextField_MediaID->setText(QStringLiteral("Test medium"));
  if (!answer.isEmpty()) m_fake.setAnswer(pathOf(request), 200, answer, "text/plain");
  if (dropped) m_fake.setFault(pathOf(request), fakeservice::Fault::closeAtOnce());
  m_fake.clearRequests();
  testenv::clearLog();

  buttonOf(w, request)->click();

  const QStringList written = requestLines();
  // Comes before the loop, so that written[i] stays in range.
  QCOMPARE(written.size(), lines.size());
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].endsWith('*')) {
      // A trailing star in the expected line marks a prefix. The written line has to begin with it
      // and go on for at least one character, whose text is not compared.
      QVERIFY2(written[i].startsWith(lines[i].chopped(1)), qPrintable(written[i]));
      QVERIFY(written[i].size() > lines[i].size() - 1);  // a code follows
    } else {
      QCOMPARE(written[i], lines[i]);
    }
  }
  // The reload follows whatever the outcome.
  QCOMPARE(m_fake.requests(kList).size(), 1);
  // value() gives an empty string past the end, so a missing reload line fails the comparison
  // instead of reading out of range.
  QCOMPARE(logTexts().value(int(lines.size())), QStringLiteral("PVX Publisher Media query"));
}

void TestMediaWindow::refusedRemovalKeepsTheMediumListed() {
  W_Main& w = servicewindow::window();
  w.PVXpublisherMedia();
  const QStringList before = rows(w.PopupMenu_MediaPricing);
  // At least one medium beside the last row, or there would be nothing to remove.
  QVERIFY(before.size() >= 2);
  m_fake.setAnswer(pathOf("remove"), 200, R"({"Message":"Media in use"})", "application/json");
  w.PushButton_RemoveMedia->click();
  QCOMPARE(rows(w.PopupMenu_MediaPricing), before);
  QCOMPARE(w.PopupMenu_MediaPricing->SelectedRowIndex(), 0);
  QVERIFY(w.PushButton_RemoveMedia->isEnabled());
  QVERIFY(logTexts().contains(R"(Update Failure: {"Message":"Media in use"})"));
}

void TestMediaWindow::addThenRemoveRoundTrip() {
  W_Main& w = servicewindow::window();
  w.PVXpublisherMedia();
  const QStringList before = rows(w.PopupMenu_MediaPricing);
  PopupMenu& media = *w.PopupMenu_MediaPricing;

  // A new medium, typed into the last row's form.
  media.SetSelectedRowIndex(media.RowCount() - 1);
  w.TextField_MediaID->setText(QStringLiteral("Baryta 315g"));
  w.TextField_MediaCostValues->setText(QStringLiteral("0.0004"));
  w.PopupMenu_MediaCostUnit->SetSelectedRowIndex(0);
  w.PushButton_AddNewMedia->click();
  QStringList after = before;
  // The new medium is expected behind the stored ones but before the last row, which keeps its
  // place.
  after.insert(after.size() - 1, QStringLiteral("Baryta 315g"));
  QCOMPARE(rows(&media), after);
  // The reload shows the first medium, and adding waits for the last row again.
  QCOMPARE(media.SelectedRowIndex(), 0);
  QVERIFY(!w.PushButton_AddNewMedia->isEnabled());

  // The service kept what was sent, its precision included.
  media.SetSelectedRowIndex(int(after.size()) - 2);
  QCOMPARE(w.TextField_MediaCostValues->text(), QStringLiteral(".0004"));
  QCOMPARE(w.PopupMenu_MediaCostUnit->SelectedRowIndex(), 0);
  // While adding, this field held the name; now it holds the identifier the service gave out.
  const QString id = w.TextField_MediaID->text();
  QVERIFY(id.startsWith(QStringLiteral("PM-")));

  w.PushButton_RemoveMedia->click();
  QCOMPARE(m_fake.requests(pathOf("remove")).last().json()["MediaID"].get<std::string>(), id.toStdString());
  // The list ends as it began, so the cases that follow find the same stored media.
  QCOMPARE(rows(&media), before);
}

void TestMediaWindow::noCostUnitSendsNothing() {
  W_Main& w = servicewindow::window();
  w.PopupMenu_MediaCostUnit_Open();  // no unit chosen
  // Unit code 4 leaves the unit pop-up without a chosen row, which the check after the load
  // confirms before the click.
  m_fake.setAnswer(kList, 200, listAnswer(Json::array({medium("PM-7", "Odd Unit", 1, 4, 0, 1, false, true)})),
                   "application/json");
  w.PVXpublisherMedia();
  QCOMPARE(w.PopupMenu_MediaCostUnit->SelectedRowIndex(), -1);
  m_fake.clearRequests();
  testenv::clearLog();
  // Clicked through the event loop, so that the failure reaches the application's handler.
  QTimer::singleShot(0, w.PushButton_updateMedia, &QPushButton::click);
  // QTRY_COMPARE runs the event loop, which is what lets the single shot fire. A plain QCOMPARE
  // would look at the log before the click.
  QTRY_COMPARE(logTexts(), QStringList{"Unhandled exception caught:no cost unit is chosen"});
  QVERIFY(m_fake.requests(pathOf("update")).isEmpty());
  // The exception ends the click before the reload that otherwise follows.
  QVERIFY(m_fake.requests(kList).isEmpty());
}

void TestMediaWindow::failedReloadLeavesNoMediumToActOn() {
  W_Main& w = servicewindow::window();
  // A good load comes first, so that the emptied list below is the work of the failed one.
  loadThreeMedia();
  QVERIFY(w.PushButton_RemoveMedia->isEnabled());
  m_fake.setFault(kList, fakeservice::Fault::closeAtOnce());
  w.PVXpublisherMedia();
  QCOMPARE(rows(w.PopupMenu_MediaPricing), QStringList{"Add New"});
  QVERIFY(!w.PushButton_updateMedia->isEnabled());
  QVERIFY(!w.PushButton_RemoveMedia->isEnabled());
  QVERIFY(w.PushButton_AddNewMedia->isEnabled());
  QCOMPARE(w.Label_IDname->text(), QStringLiteral("Media Type Name"));
  QVERIFY(!w.TextField_MediaID->isReadOnly());
  QCOMPARE(w.TextField_MediaID->text(), QString());
}

void TestMediaWindow::factorsUpdateMarkerAsWord_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("success") << QByteArray(R"({"Message":"Success"})") << "Update success";
  QTest::newRow("unsuccessful") << QByteArray(R"({"Message":"Unsuccessful"})")
                                << R"(Update Failure: {"Message":"Unsuccessful"})";
  QTest::newRow("plain unsuccessful") << QByteArray("Unsuccessful") << "Update Failure: Unsuccessful";
  QTest::newRow("plain success") << QByteArray("success.") << "Update success";
}

void TestMediaWindow::factorsUpdateMarkerAsWord() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, outcome);
  W_Main& w = servicewindow::window();
  w.PopupMenu_CostUnit->SetSelectedRowIndex(3);
  m_fake.setAnswer("/core/publisher/update", 200, answer, "text/plain");
  w.PVXupdateFactors();
  // The whole log is compared: three lines and no reload after them. The marker follows the word
  // rule of the media buttons, and a full stop after success still ends the word.
  QCOMPARE(logTexts(), (QStringList{"Valid request", "Let's check the result", outcome}));
}

void TestMediaWindow::removingEveryMediumLeavesTheNewMediumForm() {
  W_Main& w = servicewindow::window();
  PopupMenu& media = *w.PopupMenu_MediaPricing;
  w.PVXpublisherMedia();
  // After a removal the reload shows the first medium again, so the same button can be clicked on.
  // The guard stops after 40 clicks if removals have no effect, and the comparison below then
  // fails.
  for (int guard = 0; media.RowCount() > 1 && guard < 40; ++guard) {
    QVERIFY(w.PushButton_RemoveMedia->isEnabled());
    w.PushButton_RemoveMedia->click();
  }
  QCOMPARE(rows(&media), QStringList{"Add New"});
  QVERIFY(!w.PushButton_updateMedia->isEnabled());
  QVERIFY(!w.PushButton_RemoveMedia->isEnabled());
  QVERIFY(w.PushButton_AddNewMedia->isEnabled());
  QCOMPARE(w.Label_IDname->text(), QStringLiteral("Media Type Name"));
  QCOMPARE(w.TextField_MediaID->text(), QString());
  QCOMPARE(w.TextField_MediaID->placeholderText(), QStringLiteral("Enter Paper Type name"));
  QCOMPARE(w.TextField_MediaCostValues->text(), QStringLiteral("0.00"));
  // The tag is the service's unit code, not the row: 5 is Square Meter.
  QCOMPARE(w.PopupMenu_MediaCostUnit->SelectedRowTag().toInt(), 5);
}

TESSIVO_TEST_MAIN(TestMediaWindow, App)
#include "tst_media_window.moc"
