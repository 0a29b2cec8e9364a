#include <QSignalSpy>
#include <QTest>

#include "app/App.h"
#include "service/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using Json = nlohmann::ordered_json;
using servicewindow::logTexts;
using servicewindow::rows;

// The media pricing form and the publisher pricing controls in the window,
// against the fake service: what a choice shows, which buttons it enables.
class TestMediaWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void formFromStoredRows_data();
  void formFromStoredRows();
  void changeToNoRowLeavesTheForm();
  void costUnitEnablesUpdateAll_data();
  void costUnitEnablesUpdateAll();

 private:
  FakeService m_fake;
};

namespace {

Json medium(const char* id, const char* name, double cost, int unit, double fixed, double factor,
            bool premium, bool available) {
  return Json{{"MediaID", id},      {"MediaName", name},       {"CostValue", cost},
              {"CostUnit", unit},   {"FixedCostValue", fixed}, {"MediaFactor", factor},
              {"Premium", premium}, {"Available", available}};
}

// Three media; the second is named like the row that starts a new one and
// costs a fraction of a cent per square millimetre.
QByteArray threeMedia() {
  const Json list = Json::array({
      medium("PM-1", "Fine Art Paper 310g", 45, 5, 5, 1, false, true),
      medium("PM-2", "Add New", 0.000123, 1, 8.5, 1.2, true, false),
      medium("PM-3", "Photo Lustre 260g", 3, 6, 2.5, 1.25, false, true),
  });
  return QByteArray::fromStdString(Json{{"Count", 3}, {"Medias", list}}.dump());
}

// What the form shows, one line per control.
QStringList form(const W_Main& w) {
  const PopupMenu* units = w.PopupMenu_MediaCostUnit;
  return {
      w.Label_IDname->text(),
      QString(w.TextField_MediaID->isReadOnly() ? "read-only " : "editable ") + w.TextField_MediaID->text() +
          "|" + w.TextField_MediaID->placeholderText(),
      w.TextField_MediaCostValues->text() + " per " + units->SelectedRowText(),
      w.TextField_MediaFixedCostValue->text(),
      w.TextField_MediaFactor->text(),
      QString(w.CheckBox_isPremium->Value() ? "premium" : "standard") +
          (w.CheckBox_isAvailable->Value() ? ", available" : ", withdrawn"),
      QString(w.PushButton_updateMedia->isEnabled() ? "U" : "u") +
          (w.PushButton_AddNewMedia->isEnabled() ? "A" : "a") +
          (w.PushButton_RemoveMedia->isEnabled() ? "R" : "r"),
  };
}

}  // namespace

void TestMediaWindow::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();
}

void TestMediaWindow::init() {
  m_fake.clearFaults();
  m_fake.clearAnswers();
  m_fake.clearRequests();
  testenv::clearLog();
  servicewindow::window().APIkey = m_fake.apiKey();
}

void TestMediaWindow::cleanupTestCase() {
  m_fake.stop();
}

void TestMediaWindow::formFromStoredRows_data() {
  QTest::addColumn<QList<int>>("choices");  // rows chosen after the load, in turn
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QStringList>("log");  // after the load's own lines

  QTest::newRow("the load shows the first medium") << QList<int>{} << QStringList{"Media  ID",
                                                                                  "read-only PM-1|",
                                                                                  "45.00 per Square Meter",
                                                                                  "5.00",
                                                                                  "1",
                                                                                  "standard, available",
                                                                                  "UaR"}
                                                   << QStringList{"PREMIUM=False"};
  QTest::newRow("a medium named like the last row") << QList<int>{1} << QStringList{"Media  ID",
                                                                                    "read-only PM-2|",
                                                                                    ".000123 per Square mm",
                                                                                    "8.50",
                                                                                    "1.2",
                                                                                    "premium, withdrawn",
                                                                                    "UaR"}
                                                    << QStringList{"PREMIUM=False", "PREMIUM=True"};
  QTest::newRow("price per square foot") << QList<int>{2} << QStringList{"Media  ID",
                                                                         "read-only PM-3|",
                                                                         "3.000 per Square feet",
                                                                         "2.50",
                                                                         "1.25",
                                                                         "standard, available",
                                                                         "UaR"}
                                         << QStringList{"PREMIUM=False", "PREMIUM=False"};
  // The check boxes keep what the medium before left.
  QTest::newRow("the last row after a premium medium") << QList<int>{1, 3}
                                                       << QStringList{"Media Type Name",
                                                                      "editable |Enter Paper Type name",
                                                                      "0.00 per Square Meter",
                                                                      "0.00",
                                                                      "1.0",
                                                                      "premium, withdrawn",
                                                                      "uAr"}
                                                       << QStringList{"PREMIUM=False", "PREMIUM=True"};
  QTest::newRow("back to a medium from the last row")
      << QList<int>{3, 0} << QStringList{"Media  ID",
                                         "read-only PM-1|",
                                         "45.00 per Square Meter",
                                         "5.00",
                                         "1",
                                         "standard, available",
                                         "UaR"}
      << QStringList{"PREMIUM=False", "PREMIUM=False"};
}

void TestMediaWindow::formFromStoredRows() {
  QFETCH(QList<int>, choices);
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/core/publisher/medias", 200, threeMedia(), "application/json");
  w.PVXpublisherMedia();
  QCOMPARE(rows(w.PopupMenu_MediaPricing),
           (QStringList{"Fine Art Paper 310g", "Add New", "Photo Lustre 260g", "Add New"}));
  for (int row : choices) w.PopupMenu_MediaPricing->SetSelectedRowIndex(row);
  QTEST(form(w), "shown");
  QStringList log = logTexts();
  log = log.mid(log.indexOf(QStringLiteral("Adding media 3")) + 1);
  QTEST(log, "log");
}

void TestMediaWindow::changeToNoRowLeavesTheForm() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/core/publisher/medias", 200, threeMedia(), "application/json");
  w.PVXpublisherMedia();
  w.PopupMenu_MediaPricing->SetSelectedRowIndex(1);
  const QStringList before = form(w);
  testenv::clearLog();
  QSignalSpy changes(w.PopupMenu_MediaPricing, &PopupMenu::Change);
  w.PopupMenu_MediaPricing->SetSelectedRowIndex(-1);
  QCOMPARE(changes.count(), 1);
  QCOMPARE(form(w), before);
  QVERIFY(logTexts().isEmpty());
}

void TestMediaWindow::costUnitEnablesUpdateAll_data() {
  QTest::addColumn<QList<int>>("choices");
  QTest::addColumn<bool>("enabled");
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
  w.PopupMenu_CostUnit->SetSelectedRowIndex(-1);
}

TESSIVO_TEST_MAIN(TestMediaWindow, App)
#include "tst_media_window.moc"
