/*
 * Presses the main window's order button against a local fake print service and checks what is
 * sent, shown, logged and saved. A typical test arms a poll timer that will answer the notes
 * dialog, then clicks the button; the click returns only when the dialog and the service's answer
 * are dealt with, so the poll comes before the click and the results are read right after it.
 * Later tests press the confirm button instead and watch the size fields and two timers. The
 * window and the fake service are shared, so init() rewrites the state an order reads, and a test
 * that changes anything else puts it back itself.
 */
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/App.h"
#include "app/DebugLog.h"
#include "app/Strings.h"
#include "catalogue/SelectedArtwork.h"
#include "mainwindow/W_Main.h"
#include "orders/PrintJob.h"
#include "orders/window/NotesDialog.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "support/ProcMemory.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;

// Ordering from the Wall Art page against the fake service: the notes
// dialog, the print job, the outcome message and the certificate.
namespace {
// Tests count the requests recorded under this path to tell how many orders went out, and set
// faults and canned answers on the same path.
const QString kSubmit = QStringLiteral("/pvx/jobs/submit");

// Expected messages are looked up by key, so a change of wording in the string table does not
// break a comparison.
QString text(const char* key) {
  return Strings::text(QString::fromLatin1(key));
}

// Polls still waiting for a dialog; a test leaves none behind.
QList<QPointer<QTimer>>& polls() {
  // QPointer, because a poll that has fired deletes itself later; its entry then turns null
  // instead of dangling.
  static QList<QPointer<QTimer>> list;
  return list;
}

// Deleting a timer that never fired also drops its connection, so a callback holding references to
// a finished test's locals cannot run. For a poll that is already gone the entry is null, and
// deleting null does nothing.
void dropPolls() {
  for (const QPointer<QTimer>& poll : polls()) delete poll.data();
  polls().clear();
}

// Acts on the notes dialog once it is up, from inside its own event loop.
void whenNotesOpen(std::function<void(Window_Notes&)> act) {
  // The click on the order button blocks inside the dialog, so the test cannot touch the dialog
  // after the click. A timer still ticks in that nested event loop. The callback is copied into
  // the lambda and so outlives this function's return.
  auto* poll = new QTimer;
  polls() << poll;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    Window_Notes* dialog = Window_Notes::existing();
    // Not up yet: leave the timer running and look again at the next tick, 10 ms later.
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before acting, since the action may run events itself and a further tick would act
    // on the dialog twice. deleteLater, because a plain delete would destroy the timer while it is
    // still emitting its signal.
    poll->stop();
    poll->deleteLater();
    act(*dialog);
  });
  poll->start();
}

// Fills in only the reference, the name and the note; the address and phone stay as the dialog
// opened. The reference is captured by value because the poll fires after this function has
// returned.
void okNotes(const QString& reference = QStringLiteral("PO-1")) {
  whenNotesOpen([reference](Window_Notes& d) {
    d.TextField_OrderRef->setText(reference);
    d.TextField_ShipName->setText(QStringLiteral("Ann Lee"));
    d.TextArea_Note->setPlainText(QStringLiteral("Handle with care"));
    d.PushButton_OK->click();
  });
}

// A missing folder gives an empty list, so after init() has removed it the count covers just the
// certificates of the running test.
QStringList certificates() {
  return QDir(Folders::certificates()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
}
}  // namespace

// Qt Test runs the private slots in the order they are declared here, feeds each test the rows of
// the slot with the same name plus _data, and calls init() before every row as well as every plain
// test.
class TestOrderWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void placedOrder();
  void canvasWithoutRoomAfterTheAnswer_data();
  void canvasWithoutRoomAfterTheAnswer();
  void cancelSendsNothing_data();
  void cancelSendsNothing();
  void onePressOneJob();
  void checkDuringOrderHasTheLastWord();
  void failures_data();
  void failures();
  void sizesInTheirUnits_data();
  void sizesInTheirUnits();
  void noNaturalWidthNoOrder();
  void noMediumNoOrder();
  void notesDialogLayout();
  void defaultAddress();
  void hugeJobAnswerKeepsTheLogSmall();
  void confirmSelection_data();
  void confirmSelection();
  void confirmedSizeIsPricedAsWritten();
  void confirmOneDpiArtwork_data();
  void confirmOneDpiArtwork();

 private:
  // Started once and kept for the whole run; the tests that expect exactly one request rely on
  // init() clearing it first.
  FakeService m_fake;
};

void TestOrderWindow::initTestCase() {
  // If this check fails in initTestCase(), Qt Test runs none of the tests, so no test meets a
  // service that did not start.
  QVERIFY(servicewindow::start(m_fake));
  // 25.4 × 16.933 cm at its own resolution.
  m_fake.addArtwork("7", "700", "Known Size", 3000, 2000, 300);
  // Called for its effect alone; the tests reach the window through W_Main::instance().
  servicewindow::window();
}

// Gives each test a complete, orderable print: one medium, an artwork, sizes and a user name.
// Tests overwrite single values freely, and one that stops halfway at a failed check does not
// spoil the next.
void TestOrderWindow::init() {
  servicewindow::clearFake(m_fake);
  W_Main& w = W_Main::instance();
  w.APIkey = m_fake.apiKey();
  // Row 0 here and row 0 of the popup below describe the same medium, so the two are changed
  // together. placedOrder() expects the 7 of column 1 back as ServerID.
  w.PVXmedias(0, 0) = QStringLiteral("FAP310_Epson9900");
  w.PVXmedias(0, 1) = QStringLiteral("7");
  w.PVXmedias(0, 2) = QStringLiteral("1500");
  w.PVXmedias(0, 3) = QStringLiteral("Fine Art Paper 310g");
  w.PVXmedias(0, 4) = QStringLiteral("EPSON-9900-A");
  w.PopupMenu_PVXmedia->RemoveAllRows();
  w.PopupMenu_PVXmedia->AddRow(QStringLiteral("Fine Art Paper 310g"));
  w.PopupMenu_PVXmedia->SetSelectedRowIndex(0);
  w.Label_PVXqueue->setText(QStringLiteral("EPSON-9900-A"));
  w.LabelPVXprofile->setText(QStringLiteral("FAP310_Epson9900"));
  // The caption and pvx_ID carry the same identifier: 1_1003 is sent as publisher 1 and image
  // 1003, and the caption also shows up in the certificate's file name.
  w.Label_SelectedPVX->setText(QStringLiteral("1_1003  (Quiet Geometry)"));
  w.pvx_ID = QStringLiteral("1_1003");
  w.pvx_Title = QStringLiteral("Quiet Geometry");
  w.pvx_Artist = QStringLiteral("Élodie Martin");
  w.pvx_LimitedEdition = 50;
  w.pvx_PrintLimit = 12;
  w.Metric = true;
  w.isCanvas = false;
  // The natural width is in centimetres. With the 50 typed below, the request should carry a scale
  // of 50 / 25 = 2.0.
  w.WallArtWidth = 25;
  w.WallArtHeight = 20;
  w.TextField_RLwidth->setText(QStringLiteral("50"));
  w.TextField_RLheight->setText(QStringLiteral("40"));
  w.PopupMenu_PVXedge->SetSelectedRowIndex(0);
  w.CheckBox_Proof->setChecked(false);
  w.TextField_username->setText(QStringLiteral("demo"));
  QImage preview(1200, 900, QImage::Format_RGB32);
  // The divisors keep each channel within 0 to 255 over the whole picture: red falls from 200 to
  // 51, green rises from 60 to 209 and blue from 90 to 194. A larger preview needs them checked
  // again.
  for (int y = 0; y < preview.height(); ++y)
    for (int x = 0; x < preview.width(); ++x)
      preview.setPixel(x, y, qRgb(200 - x / 8, 60 + y / 6, 90 + (x + y) / 20));
  w.PreviewImage = preview;
  // Emptied so that a job number left by an earlier test cannot satisfy a check on this one.
  w.latestJob.clear();
  w.PushButton_PVXorder->setEnabled(true);
  QDir(Folders::certificates()).removeRecursively();
  // A poll left by a test that never opened the dialog would otherwise answer the next test's
  // dialog.
  dropPolls();
  // Cleared last, so the log a test reads holds nothing from the set-up above.
  testenv::clearLog();
}

void TestOrderWindow::cleanupTestCase() {
  m_fake.stop();
}

// Follows one order from the click through the request, the message, the certificate and the log,
// then places a second one as a proof in the same window.
void TestOrderWindow::placedOrder() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  okNotes();
  w.PushButton_PVXorder->click();

  const auto sent = m_fake.requests(kSubmit);
  QCOMPARE(sent.size(), 1);
  // ordered_json keeps the members in the order they were sent; the plain json type sorts them by
  // name, and the position checks below would then mean nothing.
  const nlohmann::ordered_json body = sent[0].json();
  QStringList members;
  for (auto it = body.begin(); it != body.end(); ++it) members << QString::fromStdString(it.key());
  QCOMPARE(members.size(), 41);
  QCOMPARE(members.mid(0, 9), (QStringList{"APIKey", "PublisherID", "ImageID", "ServerID", "QueueName",
                                           "ProfileName", "FrameWidth", "FrameHeight", "ImageX"}));
  QCOMPARE(members.mid(26, 4), (QStringList{"Notes", "OrderRef", "JobHold", "OuterLeftMargin"}));
  QCOMPARE(members.last(), QStringLiteral("ClientOrigin"));
  QCOMPARE(body["PublisherID"], "1");
  QCOMPARE(body["ImageID"], "1003");
  QCOMPARE(body["ServerID"], "7");
  // okNotes() fills in only the name and the note, yet the empty address fields keep their line
  // breaks and separators, so the layout of the text does not depend on what was typed.
  QCOMPARE(body["Notes"], "Ann Lee\n\n\n\n   \n\nPhone Number: \n\nComment: Handle with care");
  // The reference is prefixed with the user name from init(): demo and PO-1 give "demo: PO-1".
  QCOMPARE(body["OrderRef"], "demo: PO-1");
  // Compared as raw bytes because parsed numbers would not tell 500.0 from 500. The sizes go out
  // in millimetres: 50 cm becomes 500.0 and 40 cm becomes 400.0.
  QVERIFY(sent[0].body.contains("\"FrameWidth\":500.0,\"FrameHeight\":400.0,\"ImageX\":0"));
  QVERIFY(sent[0].body.contains("\"ImageScale\":2.0,"));
  QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));

  QVERIFY(w.latestJob.startsWith('J'));
  QCOMPARE(dialogs->messages, QStringList{text("Strings.PVXorderPlaced")});
  QCOMPARE(certificates().size(), 1);
  QCOMPARE(dialogs->opened, QStringList{QDir(Folders::certificates()).filePath(certificates()[0])});
  // Spaces in the caption become underscores one for one, so its two spaces before the bracket
  // give two underscores.
  QVERIFY(certificates()[0].startsWith(QStringLiteral("Tessivo_Print1_1003__(Quiet_Geometry)_")));
  const ImageFiles::ReadResult jpeg = ImageFiles::read(dialogs->opened[0]);
  QVERIFY(jpeg.ok());
  QCOMPARE(jpeg.image.size(), QSize(3508, 2480));
  // Set the variable to a file path to keep the certificate for viewing. QFile::copy does not
  // overwrite, so an existing file there stays as it is.
  if (qEnvironmentVariableIsSet("TESSIVO_KEEP_CERTIFICATE"))
    QFile::copy(dialogs->opened[0], qEnvironmentVariable("TESSIVO_KEEP_CERTIFICATE"));

  const QStringList log = logTexts();
  // indexOf on a string list matches whole lines and gives -1 when there is none, so this position
  // must be checked before the others are compared with it.
  const int pressed = log.indexOf("WallArt  Place Order pressed");
  QVERIFY(pressed >= 0);
  QCOMPARE(log.mid(pressed + 1, 3),
           (QStringList{"captionKey=1_1003", "Setting Publisher and ImageID", "Calculating scale"}));
  QVERIFY(log.indexOf("Placing request") > pressed);
  QVERIFY(log.contains("Found " + w.latestJob));
  QVERIFY(log.indexOf("Launch certificate") > log.indexOf("Found " + w.latestJob));
  QVERIFY(w.PushButton_PVXorder->isEnabled());

  // A proof says so, and the next order meets a new, empty dialog.
  w.CheckBox_Proof->setChecked(true);
  // A value the dialog could not show by itself: if the callback never ran, the comparison with
  // the empty string fails instead of passing by accident.
  QString reference = QStringLiteral("unset");
  // Capturing by reference works here because the click below returns only after the callback has
  // run, while the local is still alive.
  whenNotesOpen([&](Window_Notes& d) {
    reference = d.TextField_OrderRef->text();
    d.PushButton_OK->click();
  });
  w.PushButton_PVXorder->click();
  QCOMPARE(reference, QString());
  QCOMPARE(m_fake.requests(kSubmit).size(), 2);
  // Requests pile up within a test, so the proof is the second entry.
  QCOMPARE(m_fake.requests(kSubmit)[1].json()["Proof"], true);
  QCOMPARE(dialogs->messages.last(), text("Strings.PVXproofPlaced"));
}

void TestOrderWindow::canvasWithoutRoomAfterTheAnswer_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<bool>("made");
  QTest::newRow("size from the print width") << "50" << true;
  QTest::newRow("print width below 1: the artwork step fails") << "0.5" << false;
}

// A canvas ordered before any room was drawn: nothing of the certificate,
// nor any room composition, comes before the order is sent; its steps
// follow the answer in their order, and a failure ends in its box there.
void TestOrderWindow::canvasWithoutRoomAfterTheAnswer() {
  QFETCH(QString, width);
  QFETCH(bool, made);
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.isCanvas = true;
  w.ArtPixelWidth = 0;
  w.ArtPixelHeight = 0;
  w.TextField_RLwidth->setText(width);
  okNotes();
  w.PushButton_PVXorder->click();
  w.isCanvas = false;
  QCOMPARE(m_fake.requests(kSubmit).size(), 1);

  const QStringList log = logTexts();
  const int placing = log.indexOf("Placing request");
  const int found = log.indexOf("Found " + w.latestJob);
  QVERIFY2(placing >= 0 && found > placing, qPrintable(log.join('\n')));
  // A line that was never logged passes; one that was logged must come after the service's answer.
  // Whether the certificate steps ran at all is checked further down.
  for (const QString& line :
       {QStringLiteral("CreateRoom Starts"), QStringLiteral("Certification error: contact Supplier"),
        QStringLiteral("PVX Certificate creation starts...")})
    QVERIFY2(log.indexOf(line) < 0 || log.indexOf(line) > found, qPrintable(line));
  const int starts = log.indexOf("PVX Certificate creation starts...");
  const int thumbnail = log.indexOf("Creating thumbnail...");
  QVERIFY(starts > found && thumbnail > starts);
  if (made) {
    QVERIFY(log.indexOf("Thumb drawn") > thumbnail);
    QVERIFY(!log.contains("Certification error: contact Supplier"));
    QCOMPARE(dialogs->messages, QStringList{text("Strings.PVXorderPlaced")});
    QCOMPARE(certificates().size(), 1);
  } else {
    // Taking two lines from the thumbnail step shows that the error follows it directly, with no
    // other step logged between.
    QCOMPARE(log.mid(thumbnail, 2),
             (QStringList{"Creating thumbnail...", "Certification error: contact Supplier"}));
    // A failed certificate does not undo the order: its box comes first and the message that the
    // order was placed still follows.
    QCOMPARE(dialogs->messages,
             (QStringList{"There was a problem creating the certificate", text("Strings.PVXorderPlaced")}));
    QVERIFY(certificates().isEmpty());
  }
}

void TestOrderWindow::cancelSendsNothing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Cancel") << "cancel";
  QTest::newRow("Escape") << "escape";
  QTest::newRow("closed") << "close";
}

// Each way of leaving the dialog must have the same result: no request, one error message and no
// certificate. The earlier reference and the ticked address box are there to show that cancelling
// neither replaces the one nor acts on the other.
void TestOrderWindow::cancelSendsNothing() {
  QFETCH(QString, how);
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.orderReftext = QStringLiteral("earlier");
  whenNotesOpen([how](Window_Notes& d) {
    d.CheckBox_Address->setChecked(true);
    if (how == "cancel") d.PushButton_Cancel->click();
    if (how == "escape") QTest::keyClick(&d, Qt::Key_Escape);
    if (how == "close") d.close();
  });
  w.PushButton_PVXorder->click();
  QVERIFY(m_fake.requests(kSubmit).isEmpty());
  QCOMPARE(w.InputReturned, QStringLiteral("cancel"));
  QCOMPARE(w.orderReftext, QStringLiteral("earlier"));
  QVERIFY(!w.noteMode);
  QCOMPARE(dialogs->messages, QStringList{text("Strings.ErrorOrder")});
  QVERIFY(certificates().isEmpty());
  QVERIFY(logTexts().contains("Input Cancel"));
  // defaultAddress() writes this file and leaves it behind; it is declared later, so it has not
  // run yet in a full run.
  QVERIFY(!QFile::exists(Window_Notes::defaultAddressPath()));
}

// Tries to order again at two moments, behind the open dialog and while the answer is awaited, and
// expects a single request, message and certificate.
void TestOrderWindow::onePressOneJob() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  // The answer trickles in, so the order waits while events run.
  m_fake.setFault(kSubmit, Fault::trickle(25));
  int nestedPresses = 0;
  // Starts as true so that the check fails if the delayed callback never runs.
  bool buttonDuringOrder = true;
  whenNotesOpen([&](Window_Notes& d) {
    // A second press behind the dialog finds the order busy.
    w.PushButton_PVXorder_Action();
    ++nestedPresses;
    // Started before OK is pressed, so it fires from the events the order processes while it waits
    // for the slow answer.
    QTimer::singleShot(60, &w, [&] {
      // A size check while the job is under way leaves the button off.
      w.setOrderButtonEnabled(true);
      buttonDuringOrder = w.PushButton_PVXorder->isEnabled();
      // click() does nothing on a disabled button, so this tests the button's state. The direct
      // call to the action two lines down goes past the button and tests the order's own busy
      // check.
      w.PushButton_PVXorder->click();
      QTest::keyClick(&w, Qt::Key_Escape);
      w.PushButton_PVXorder_Action();
      ++nestedPresses;
    });
    d.PushButton_OK->click();
  });
  w.PushButton_PVXorder->click();
  // Both attempts must really have happened, otherwise the single request below would prove
  // nothing.
  QCOMPARE(nestedPresses, 2);
  QVERIFY(!buttonDuringOrder);
  QCOMPARE(m_fake.requests(kSubmit).size(), 1);
  QCOMPARE(dialogs->messages, QStringList{text("Strings.PVXorderPlaced")});
  QCOMPARE(certificates().size(), 1);
  QVERIFY(w.PushButton_PVXorder->isEnabled());
}

// A print made invalid while the order waits leaves the button off after it.
void TestOrderWindow::checkDuringOrderHasTheLastWord() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  m_fake.setFault(kSubmit, Fault::trickle(25));
  whenNotesOpen([&](Window_Notes& d) {
    QTimer::singleShot(60, &w, [&] { w.setOrderButtonEnabled(false); });
    d.PushButton_OK->click();
  });
  w.PushButton_PVXorder->click();
  QCOMPARE(m_fake.requests(kSubmit).size(), 1);
  QVERIFY(!w.PushButton_PVXorder->isEnabled());
  // With no order under way the call takes effect at once.
  w.setOrderButtonEnabled(true);
  QVERIFY(w.PushButton_PVXorder->isEnabled());
}

// An answer that clearly says no job was made leads to "not placed": a refusal, or a Count of 0
// with or without a JobID list. Where the order may have got through, as with a broken, incomplete
// or absent answer, the outcome is reported as unknown. A status of 0 means the row sets no canned
// answer and uses the named fault instead.
void TestOrderWindow::failures_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("fault");
  QTest::addColumn<bool>("unknown");  // the outcome-unknown message, else "not placed"
  QTest::newRow("refused") << 200 << QByteArray("Invalid Request") << "" << false;
  QTest::newRow("refused, client error") << 400 << QByteArray("{\"Error\":\"bad\"}") << "" << false;
  QTest::newRow("server error page") << 0 << QByteArray() << "error" << true;
  QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>") << "" << true;
  QTest::newRow("no JobID") << 200 << QByteArray("{\"Count\":1}") << "" << true;
  QTest::newRow("null JobID") << 200 << QByteArray("{\"Count\":1,\"JobID\":null}") << "" << true;
  QTest::newRow("no job, empty list") << 200 << QByteArray("{\"Count\":0,\"JobID\":[]}") << "" << false;
  QTest::newRow("no job, no JobID") << 200 << QByteArray("{\"Count\":0}") << "" << false;
  // A job number without a Count is not taken as proof either way.
  QTest::newRow("no Count") << 200 << QByteArray("{\"JobID\":[\"J9\"]}") << "" << true;
  QTest::newRow("empty answer") << 200 << QByteArray("") << "" << true;
  QTest::newRow("silence") << 0 << QByteArray() << "silence" << true;
  QTest::newRow("dropped") << 0 << QByteArray() << "drop" << true;
  QTest::newRow("closed at once") << 0 << QByteArray() << "close" << true;
}

void TestOrderWindow::failures() {
  QFETCH(int, status);
  QFETCH(QByteArray, answer);
  QFETCH(QString, fault);
  QFETCH(bool, unknown);
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  // A marker from an earlier order: a failed one must leave it alone, which is checked at the end.
  w.latestJob = QStringLiteral("J-earlier");
  if (status) m_fake.setAnswer(kSubmit, status, answer, "application/json");
  if (!fault.isEmpty()) {
    Fault f;
    // Stops the test on a fault name that cannot be parsed; the order would otherwise run without
    // the fault.
    QVERIFY(fakeservice::parseFault(fault, f));
    m_fake.setFault(kSubmit, f);
  }
  // Asked for only in the silence row, where no answer ever comes and the order ends by timing
  // out. The object must live until the click has returned.
  servicewindow::ShortTimeOuts shortTimeOuts(fault == QLatin1String("silence"));
  okNotes();
  w.PushButton_PVXorder->click();
  QCOMPARE(m_fake.requests(kSubmit).size(), 1);
  QCOMPARE(dialogs->messages.size(), 1);
  // One comparison serves both kinds of row: the message equals the error text exactly when the
  // outcome is known. The next line then checks the wording for the unknown ones.
  QCOMPARE(dialogs->messages[0] == text("Strings.ErrorOrder"), !unknown);
  if (unknown) QVERIFY(dialogs->messages[0].contains(QStringLiteral("may have been placed")));
  QCOMPARE(w.latestJob, QStringLiteral("J-earlier"));
  QVERIFY(certificates().isEmpty());
  QVERIFY(dialogs->opened.isEmpty());
  QVERIFY(w.PushButton_PVXorder->isEnabled());
}

// Each row gives the typed sizes, the natural width in centimetres and the exact JSON expected. In
// the inch row 20 inches are 50.8 cm, sent as 508.0 mm with a scale of 50.8 / 50.8 = 1.0. In the
// last row 20 / 25.4 is 0.7874015748031496..., which rounds at the fifteenth decimal to
// 0.787401574803150 and is written without the final zero.
void TestOrderWindow::sizesInTheirUnits_data() {
  QTest::addColumn<bool>("metric");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<double>("naturalCm");
  QTest::addColumn<QByteArray>("sizes");
  // 16 inch goes as 406.4 mm, as a person reads it.
  QTest::newRow("inch") << false << "20"
                        << "16" << 50.8
                        << QByteArray(
                               "\"FrameWidth\":508.0,\"FrameHeight\":406.4,\"ImageX\":0,\"ImageY\":0,"
                               "\"ImageScale\":1.0,");
  QTest::newRow("decimal comma") << true << "29,7"
                                 << "21" << 29.7
                                 << QByteArray(
                                        "\"FrameWidth\":297.0,\"FrameHeight\":210.0,\"ImageX\":0,"
                                        "\"ImageY\":0,\"ImageScale\":1.0,");
  // 20 cm of a 25.4 cm artwork: the scale rounded to its fifteenth decimal.
  QTest::newRow("scale past fifteen decimals")
      << true << "20"
      << "16" << 25.4
      << QByteArray(
             "\"FrameWidth\":200.0,\"FrameHeight\":160.0,\"ImageX\":0,\"ImageY\":0,"
             "\"ImageScale\":0.78740157480315,\"ImageRotation\"");
}

void TestOrderWindow::sizesInTheirUnits() {
  QFETCH(bool, metric);
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(double, naturalCm);
  QFETCH(QByteArray, sizes);
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.Metric = metric;
  // The natural width stays in centimetres whatever the unit; only the typed fields follow Metric.
  w.WallArtWidth = naturalCm;
  w.TextField_RLwidth->setText(width);
  w.TextField_RLheight->setText(height);
  okNotes();
  w.PushButton_PVXorder->click();
  const auto sent = m_fake.requests(kSubmit);
  QCOMPARE(sent.size(), 1);
  QVERIFY2(sent[0].body.contains(sizes), sent[0].body.constData());
  QCOMPARE(dialogs->messages, QStringList{text("Strings.PVXorderPlaced")});
}

// The scale is the print width divided by the natural width, so a natural width of 0 has none. The
// order must stop before the dialog opens, and the next one must work again.
void TestOrderWindow::noNaturalWidthNoOrder() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.WallArtWidth = 0;
  bool dialogShown = false;
  whenNotesOpen([&](Window_Notes& d) {
    dialogShown = true;
    d.PushButton_Cancel->click();
  });
  w.PushButton_PVXorder->click();
  // Lets waiting events run once more, so that a dialog opened late would still have a chance to
  // be noticed.
  QCoreApplication::processEvents();
  QVERIFY(!dialogShown);
  QVERIFY(m_fake.requests(kSubmit).isEmpty());
  QCOMPARE(dialogs->messages, QStringList{text("Strings.ErrorOrder")});
  if (!dialogShown) {
    // The poll above never fired and is still armed to press Cancel. Left in place, it could
    // cancel the dialog that okNotes() is meant to confirm.
    dropPolls();
    okNotes();
    w.WallArtWidth = 25;
    w.PushButton_PVXorder->click();
    QCOMPARE(m_fake.requests(kSubmit).size(), 1);
  }
}

// An exception raised before the dialog exists has to end in the usual error box and a log line,
// with the button usable again.
void TestOrderWindow::noMediumNoOrder() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.PopupMenu_PVXmedia->RemoveAllRows();
  w.PushButton_PVXorder->click();
  QVERIFY(!Window_Notes::existing());
  QVERIFY(m_fake.requests(kSubmit).isEmpty());
  QCOMPARE(dialogs->messages, QStringList{text("Strings.ErrorOrder")});
  QVERIFY(logTexts().contains("Unhandled exception caught:no print medium chosen"));
  QVERIFY(w.PushButton_PVXorder->isEnabled());
}

// Pins down the dialog's look and keyboard order without showing it or placing an order. Any
// widget added, moved or created in another order has to be entered in the table as well.
void TestOrderWindow::notesDialogLayout() {
  W_Main& w = W_Main::instance();
  Window_Notes& d = Window_Notes::instance();
  QCOMPARE(&Window_Notes::instance(), &d);
  QCOMPARE(d.windowTitle(), QStringLiteral("New Note"));
  QCOMPARE(d.size(), QSize(478, 408));
  QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
  QCOMPARE(d.windowModality(), Qt::WindowModal);
  // One expected child widget: its object name, its place within the dialog and its text. The text
  // is compared for labels and buttons only; for the other rows the empty string is just a filler.
  struct Row {
    const char* name;
    QRect place;
    const char* text;
  };
  const Row rows[] = {
      {"PushButton_Cancel", {20, 376, 80, 20}, "Cancel"},
      {"PushButton_OK", {378, 376, 80, 20}, "OK"},
      {"TextArea_Note", {20, 292, 438, 72}, ""},
      {"Label1", {20, 271, 438, 18}, "Enter a note, which will be visible to the Print Service Provider."},
      {"TextField_OrderRef", {179, 20, 279, 22}, ""},
      {"Label2", {20, 22, 154, 20}, "Order Reference"},
      {"Delivery_Name", {12, 44, 100, 20}, "Shipping Details:"},
      {"TextField_ShipName", {179, 62, 279, 22}, ""},
      {"Delivery_Name1", {20, 63, 154, 20}, "Full Name"},
      {"Delivery_Name2", {20, 87, 154, 20}, "Address 1"},
      {"TextField_Address1", {179, 86, 279, 22}, ""},
      {"TextField_Address2", {179, 110, 279, 22}, ""},
      {"Delivery_Name3", {20, 111, 154, 20}, "Address 2"},
      {"TextField_City", {179, 134, 279, 22}, ""},
      {"TextField_State", {179, 158, 279, 22}, ""},
      {"Delivery_Name4", {20, 135, 154, 20}, "City"},
      {"Delivery_Name5", {20, 159, 154, 20}, "State/Provence/Region"},
      {"Delivery_Name6", {20, 183, 154, 20}, "ZIP code"},
      {"TextField_ZIP", {179, 182, 279, 22}, ""},
      {"CheckBox_Address", {179, 231, 21, 20}, ""},
      {"Delivery_Name7", {20, 208, 154, 20}, "Phone Number"},
      {"TextField_Phone", {179, 207, 279, 22}, ""},
      {"Delivery_Def", {199, 231, 154, 20}, "Save As Default"}};
  // Direct children only, because the text area brings inner widgets of its own that would upset
  // the count and the order.
  const QList<QWidget*> children = d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // Checked before the loop, which reads children and rows by the same index up to 22.
  QCOMPARE(children.size(), 23);
  for (int i = 0; i < 23; ++i) {
    const Row& r = rows[i];
    QCOMPARE(children[i]->objectName(), QString::fromLatin1(r.name));  // creation order
    QCOMPARE(children[i]->geometry(), r.place);
    if (auto* l = qobject_cast<QLabel*>(children[i])) {
      QCOMPARE(l->text(), QString::fromUtf8(r.text));
      const QColor colour = l->palette().color(QPalette::WindowText);
      QCOMPARE(colour, QString(r.name) == "Delivery_Name" ? QColor(0x00, 0x80, 0xFF) : QColor(Qt::white));
    }
    if (auto* b = qobject_cast<QPushButton*>(children[i])) QCOMPARE(b->text(), QString::fromUtf8(r.text));
  }
  QVERIFY(d.PushButton_OK->isDefault());
  QCOMPARE(d.palette().color(QPalette::Window), QColor(0x28, 0x28, 0x28));
  // Keyboard order: the buttons and the note first, the check box before the phone.
  auto nextStop = [&d](QWidget* from) {
    QWidget* w = from->nextInFocusChain();
    while (w != from && (w->parentWidget() != &d || !(w->focusPolicy() & Qt::TabFocus)))
      w = w->nextInFocusChain();
    return w;
  };
  QCOMPARE(nextStop(d.PushButton_Cancel), d.PushButton_OK);
  QCOMPARE(nextStop(d.PushButton_OK), d.TextArea_Note);
  QCOMPARE(nextStop(d.TextArea_Note), d.TextField_OrderRef);
  QCOMPARE(nextStop(d.TextField_OrderRef), d.TextField_ShipName);
  QCOMPARE(nextStop(d.TextField_ZIP), d.CheckBox_Address);
  QCOMPARE(nextStop(d.CheckBox_Address), d.TextField_Phone);
  // This variable names a folder, not a file; the picture gets a fixed name inside it.
  if (qEnvironmentVariableIsSet("TESSIVO_KEEP_SCREENSHOTS"))
    d.grab().save(QDir(qEnvironmentVariable("TESSIVO_KEEP_SCREENSHOTS")).filePath("Window_Notes.png"));
  d.PushButton_Cancel_Action();
  QVERIFY(!Window_Notes::existing());
  QCOMPARE(w.InputReturned, QStringLiteral("cancel"));
  // Carries out pending deferred deletes now, so that they do not fall into the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Count 2^40 and 100,000 job numbers wrote 890 MB of log: the order is
// placed with a short job text and no log line outgrows its limit.
void TestOrderWindow::hugeJobAnswerKeepsTheLogSmall() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  QByteArray raw = R"({"Count":1099511627776,"JobID":[)";
  // Gives "J0","J1" and so on, with a comma before each but the first. The digits come to 488,890
  // bytes and the quotes, letters and commas to almost 400,000, about 889,000 in all and so below
  // the 1,048,576 checked next.
  for (int i = 0; i < 100000; ++i) raw += (i ? ",\"J" : "\"J") + QByteArray::number(i) + '"';
  raw += "]}";
  QVERIFY(raw.size() < 1024 * 1024);
  m_fake.setAnswer(kSubmit, 200, raw, "application/json");
  testenv::clearLog();
  okNotes();
  w.PushButton_PVXorder->click();
  QCOMPARE(m_fake.requests(kSubmit).size(), 1);
  QCOMPARE(dialogs->messages, QStringList{text("Strings.PVXorderPlaced")});
  // The stored text keeps the quotes and commas between the numbers and is cut to a fixed length,
  // so it must not be read as a single job number.
  QVERIFY(w.latestJob.startsWith(QStringLiteral("J0\",\"J1\"")));
  QVERIFY(w.latestJob.size() <= printjob::kMaxJobTextChars);
  QCOMPARE(certificates().size(), 1);
  const QStringList log = logTexts();
  QVERIFY(!log.isEmpty());
  for (const QString& line : log) QVERIFY2(line.size() < 4200, qPrintable(QString::number(line.size())));
  // Limits the whole file too, since a flood of short lines would pass the check on each line.
  QVERIFY2(QFileInfo(debugLogPath()).size() < 200 * 1000,
           qPrintable(QString::number(QFileInfo(debugLogPath()).size()) + " bytes, lines " +
                      QString::number(log.size())));
}

// Saves an address through the check box in a first order, then opens a second dialog to see what
// comes back.
void TestOrderWindow::defaultAddress() {
  App::instance().BootFlag = false;
  // A failed check returns from the function at once; the guard still sets the flag back for the
  // tests that follow.
  auto restore = qScopeGuard([] { App::instance().BootFlag = true; });
  // A file left by an earlier run would fill in the name, which the first dialog is expected to
  // show empty.
  QFile::remove(Window_Notes::defaultAddressPath());
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  whenNotesOpen([](Window_Notes& d) {
    QCOMPARE(d.TextField_ShipName->text(), QString());
    d.TextField_ShipName->setText(QStringLiteral("Ann Lee"));
    // The line break is there on purpose: the file holds one field per line, so it must be saved
    // as a space or the later fields would shift down by one.
    d.TextField_Address1->setText(QStringLiteral("1 Main St\nrear"));
    d.TextField_City->setText(QStringLiteral("Leeds"));
    d.TextField_State->setText(QStringLiteral("Yorks"));
    d.TextField_ZIP->setText(QStringLiteral("LS1"));
    d.TextField_Phone->setText(QStringLiteral("0113"));
    d.TextField_OrderRef->setText(QStringLiteral("PO-9"));
    d.CheckBox_Address->setChecked(true);
    d.PushButton_OK->click();
  });
  w.PushButton_PVXorder->click();
  QFile file(Window_Notes::defaultAddressPath());
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Seven lines in fixed order: name, two address lines, city, state, ZIP code and phone. The
  // empty second address line keeps its place, and the order reference is not saved.
  QCOMPARE(file.readAll(), QByteArray("Ann Lee\n1 Main St rear\n\nLeeds\nYorks\nLS1\n0113\n"));
  // The file holds a person's address, so neither the group nor other users may read it.
  QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
           QFileDevice::Permissions());
  QVERIFY(logTexts().contains("SaveAddress starts"));

  // The next dialog opens with the address, an empty reference and the box clear.
  QStringList seen;
  whenNotesOpen([&](Window_Notes& d) {
    seen << d.TextField_ShipName->text() << d.TextField_Address1->text() << d.TextField_Address2->text()
         << d.TextField_Phone->text() << d.TextField_OrderRef->text()
         << (d.CheckBox_Address->isChecked() ? "ticked" : "clear");
    // The fields were filled when the dialog opened, so Cancel is enough here and no second order
    // is sent.
    d.PushButton_Cancel->click();
  });
  w.PushButton_PVXorder->click();
  QCOMPARE(seen, (QStringList{"Ann Lee", "1 Main St rear", "", "0113", "", "clear"}));
}

// The natural size is held in centimetres and shown in the current unit: 60.96 / 2.54 = 24 and
// 40.64 / 2.54 = 16. A width of 0 stands for a size not yet known. Artwork 7_700 was added in
// initTestCase(), and its 3000 x 2000 pixels at 300 dpi give 10 x 6.67 inches. The fake service
// was given no 99_99999, so in that row the stored values stay as they are.
void TestOrderWindow::confirmSelection_data() {
  QTest::addColumn<bool>("metric");
  QTest::addColumn<double>("widthCm");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("branch");
  QTest::addColumn<QString>("caption");
  const QString known = QStringLiteral("1_1003  (Quiet Geometry)");
  // Both sizes in the number's default text form, in the current unit.
  QTest::newRow("metric") << true << 60.96 << "60.96"
                          << "40.64"
                          << "Coming from Search" << known;
  QTest::newRow("inch") << false << 60.96 << "24"
                        << "16"
                        << "Coming from Search" << known;
  // A favourites card has no size yet: the artwork's details are fetched first.
  QTest::newRow("favourite fetched") << true << 0.0 << "25.4"
                                     << "16.933333333333334"
                                     << "Coming from Favorites" << QStringLiteral("7_700");
  QTest::newRow("favourite fetched, inch") << false << 0.0 << "10"
                                           << "6.666666666666667"
                                           << "Coming from Favorites" << QStringLiteral("7_700");
  QTest::newRow("no size known") << true << 0.0 << "0"
                                 << "40.64"
                                 << "Coming from Favorites" << QStringLiteral("99_99999");
}

void TestOrderWindow::confirmSelection() {
  QFETCH(bool, metric);
  QFETCH(double, widthCm);
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(QString, branch);
  QFETCH(QString, caption);
  W_Main& w = W_Main::instance();
  w.Label_SelectedPVX->setText(caption);
  w.Metric = metric;
  w.WallArtWidth = widthCm;
  w.WallArtHeight = 40.64;
  // Zeros, so that the sizes compared below must have been written by the confirm action wherever
  // they are not 0 themselves.
  w.TextField_RLwidth->setText("0");
  w.TextField_RLheight->setText("0");
  w.TabPanel1->SetValue(0);
  testenv::clearLog();
  w.PushButton_confirmPVXselection_Action();
  QCOMPARE(w.TabPanel1->Value(), 1);
  QCOMPARE(w.TextField_RLwidth->text(), width);
  QCOMPARE(w.TextField_RLheight->text(), height);
  const QStringList log = logTexts();
  // value() gives an empty string when the log is too short, so the comparison fails cleanly where
  // an index would go out of range.
  QCOMPARE(log.value(0), QStringLiteral("Confirm"));
  QCOMPARE(log.value(1), branch);
  QVERIFY(w.Timer_FixPVX->isActive());
  QTRY_VERIFY(w.Timer_Pricing->isActive() || log.contains("Timer PVX fix fires"));
  // Both timers belong to the shared window and would otherwise fire during a later test.
  w.Timer_FixPVX->stop();
  w.Timer_Pricing->stop();
}

// A 6000 x 4000 artwork at 300 dpi is 338.67 mm high: the price asks for
// that height, not one rounded to a tenth of a centimetre.
void TestOrderWindow::confirmedSizeIsPricedAsWritten() {
  W_Main& w = W_Main::instance();
  double widthCm = 0, heightCm = 0;
  QVERIFY(selection::naturalSizeCm(6000, 4000, 300, widthCm, heightCm));
  w.Metric = true;
  w.WallArtWidth = widthCm;
  w.WallArtHeight = heightCm;
  w.TabPanel1->SetValue(0);
  w.PushButton_confirmPVXselection_Action();
  QCOMPARE(w.TextField_RLwidth->text(), QStringLiteral("50.8"));
  QCOMPARE(w.TextField_RLheight->text(), QStringLiteral("33.86666666666667"));
  // The price is asked for from a timer and not by the confirm call itself, so the test lets
  // events run for up to 20 seconds.
  QTRY_VERIFY_WITH_TIMEOUT(!m_fake.requests(QStringLiteral("/pvx/images/price")).isEmpty(), 20000);
  const QByteArray body = servicewindow::bodies(m_fake, QStringLiteral("/pvx/images/price")).first();
  QVERIFY2(body.endsWith(R"("FrameWidth":508.0,"FrameHeight":338.6666666666667})"), body.constData());
  w.Timer_FixPVX->stop();
  w.Timer_Pricing->stop();
}

// An artwork whose resolution reads as 1 dpi is 152 m wide by nature: the
// fields take that size as it is (the order button's check refuses it), and
// the room picture costs no more than any other.
void TestOrderWindow::confirmOneDpiArtwork_data() {
  QTest::addColumn<bool>("metric");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::newRow("metric") << true << "15240"
                          << "10160";
  QTest::newRow("inch") << false << "6000"
                        << "4000";
}

void TestOrderWindow::confirmOneDpiArtwork() {
  QFETCH(bool, metric);
  W_Main& w = W_Main::instance();
  const QString rooms = Folders::PVXapp() + QStringLiteral("/Rooms");
  QVERIFY(QDir().mkpath(rooms));
  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(Qt::lightGray);
  // The photo has to be on disk before scanRooms() runs, or there would be no room to compose the
  // picture in.
  QVERIFY(ImageFiles::writeJpeg(photo, rooms + "/Loft*%400.jpg", 80).ok());
  w.scanRooms();
  QImage preview(600, 400, QImage::Format_RGB32);
  preview.fill(Qt::darkBlue);
  w.PreviewImage = preview;
  w.Metric = metric;
  w.WallArtWidth = 15240;
  w.WallArtHeight = 10160;
  w.RoomXoff = w.RoomYoff = 0;
  w.TabPanel1->SetValue(0);
  testenv::clearLog();
  // Created after the test's own images, so that their memory is not counted as growth caused by
  // the confirm action.
  const procmemory::PeakWatch peak;
  w.PushButton_confirmPVXselection_Action();
  PROCMEMORY_VERIFY_GROWN_BELOW(peak, 200);
  // QTEST compares with the named column of the current row, which is why width and height are not
  // fetched above.
  QTEST(w.TextField_RLwidth->text(), "width");
  QTEST(w.TextField_RLheight->text(), "height");
  QVERIFY(!w.WallArtPic.isNull());
  // The picture is bounded by the canvas it is shown on and not by the 152 m of the artwork; that
  // is what keeps the memory use down.
  QVERIFY(w.WallArtPic.width() <= w.CanvasRoom->width());
  QVERIFY(!logTexts().join('\n').contains(QStringLiteral("Natural size cut")));
  // With this timer stopped, the pricing timer must be running or start without its help.
  w.Timer_FixPVX->stop();
  QTRY_VERIFY(w.Timer_Pricing->isActive());
  w.Timer_Pricing->stop();
  // init() resets neither the room list nor the room pictures, so they are cleared here, along
  // with the folder made above.
  QDir(rooms).removeRecursively();
  w.Popup_Rooms->RemoveAllRows();
  w.RoomPic = QImage();
  w.WallArtPic = QImage();
}

// The moc file included below is needed because the Q_OBJECT class is defined in this source file;
// without it the class would have no meta-object and Qt Test could not find the slots.
TESSIVO_TEST_MAIN(TestOrderWindow, App)
#include "tst_order_window.moc"
