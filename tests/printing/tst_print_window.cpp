/*
 * Drives the real main window against a fake service and compares what its fields, labels, buttons
 * and log show afterwards. All tests share one window, so init() puts the common state back before
 * each of them, and a test then sets units, picture and media before it acts. Some steps change a
 * control and let its handler run, others call handlers such as TextField_RLwidth_LostFocus()
 * directly. Two results are checked again and again: Timer_Pricing, which tells whether a price
 * would be requested, and skip, the guard that must be down once a calculation ends.
 */
#include <QTest>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "printing/MediaList.h"
#include "printing/window/PrintStateReader.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using servicewindow::logTexts;

namespace {
// Reads the Text role of the widget's own palette, so it sees a warning colour only when the
// window sets it through the palette.
QColor textColour(const QWidget* w) {
  return w->palette().color(QPalette::Text);
}
}  // namespace

// The print configuration as the Wall Art page runs it: size fields, slider,
// units, media, edges, the checks and the hidden calculator.
class TestPrintWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void initialState();
  void typedSide_data();
  void typedSide();
  void slider_data();
  void slider();
  void sliderWithoutWidth();
  void unitsChange();
  void mediaChoice();
  void mediaDuringStartUp();
  void heightCut();
  void widthCut();
  void canvasRounding();
  void edgeRows();
  void edgeColour();
  void canvasEdge_data();
  void canvasEdge();
  void freshResolutionDecides();
  void nothingToDivideBy();
  void commaInEverySizeReader();
  void calculator();
  void pixelWidthAskedOutsidePaint();
  void pricingTimerAction();

 private:
  fakeservice::FakeService m_fake;
  // Held by pointer so that it can be built after the window and dropped before the service stops.
  // Its colourAnswers queue supplies the colours that edgeColour() picks.
  std::unique_ptr<testenv::DialogScope> m_dialogs;
  W_Main& w() { return servicewindow::window(); }
  void setUnits(bool metric);
  void setPicture(int width, int height);
  void setMedia(bool chooseFirst);
};

// A failed start returns here, and Qt Test then runs none of the test functions. cleanupTestCase()
// still runs, where resetting the empty m_dialogs does nothing.
void TestPrintWindow::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  w();
  // While BootFlag is up, choosing a medium stops short of the checks and the timer, as
  // mediaDuringStartUp() shows, so it has to be down for all the other tests.
  App::instance().BootFlag = false;
  App::instance().splashFlag = false;
  m_dialogs = std::make_unique<testenv::DialogScope>();
  // No price requests from the timer while the tests run.
  w().Label_SelectedPVX->setText(QStringLiteral("-"));
}

// Qt Test calls this before each test function and before each data row. Label_SelectedPVX,
// HRpixelWidth and HRpixelHeight are not reset here, so a test that changes them has to put them
// back itself.
void TestPrintWindow::init() {
  w().Timer_Pricing->stop();
  // The sizes are emptied before units and slider are touched: with no width the slider's handler
  // returns early, so the reset neither derives a size nor starts the timer.
  w().TextField_RLwidth->setText(QString());
  w().TextField_RLheight->setText(QString());
  setUnits(true);
  w().PopupMenu_PVXmedia->RemoveAllRows();
  w().PopupMenu_PVXedge->SetSelectedRowIndex(0);
  w().RoundRectanglePVXMedia->setVisible(true);
  // Comes after setUnits(), because a change of units rescales the slider and would move a value
  // set earlier.
  w().Slider_FrameSize->setValue(50);
  w().PreviewImage = QImage();
  w().pvxpixW = w().pvxpixH = 0;
  w().isCanvas = false;
  w().skip = false;
  // commaInEverySizeReader() raises this limit for a while, and a check failing there would
  // otherwise leave 5000 behind for the next test.
  w().MaxPrintSize = QStringLiteral("400");
  // Last, so that lines logged by the reset itself cannot satisfy a test that searches the log.
  testenv::clearLog();
}

void TestPrintWindow::cleanupTestCase() {
  m_dialogs.reset();
  m_fake.stop();
}

// Row 0 is centimetres and row 1 inches. Going through the popup lets the window rescale its
// slider and relabel its fields, which setting Metric alone would not do.
void TestPrintWindow::setUnits(bool metric) {
  w().PopupMenu_Units->SetSelectedRowIndex(metric ? 0 : 1);
}

// Sets two separate inputs together: the sides follow the aspect only while PreviewImage holds a
// picture, and the resolution needs pvxpixW. Tests that want just one of them missing clear it
// after this call.
void TestPrintWindow::setPicture(int width, int height) {
  w().PreviewImage = QImage(width, height, QImage::Format_RGB32);
  // A QImage made from a size alone has undefined pixels until it is filled.
  w().PreviewImage.fill(Qt::darkGreen);
  w().pvxpixW = width;
  w().pvxpixH = height;
}

// Offers three media, one of them a canvas. Pass false when the test must choose a row itself or
// do so at a certain moment, since choosing one runs the window's media handler at once.
void TestPrintWindow::setMedia(bool chooseFirst) {
  W_Main& m = w();
  // The first column ends up in LabelPVXprofile and the last in Label_PVXqueue; the third is the
  // width in millimetres. The last row has no queue, so mediaChoice() can see the label go empty.
  const QStringList rows[] = {{"FAP310", "7", "1118", "Fine Art Paper 310g", "EPSON-Q"},
                              {"CANVAS380", "8", "1600", "Fine Art CANVAS 380", "HP-Q"},
                              {"LUSTRE", "9", "1000", "Photo Rag 308", ""}};
  m.PopupMenu_PVXmedia->RemoveAllRows();
  for (int r = 0; r < 3; ++r) {
    // The table row is filled before its popup row is added, so a handler that runs on a popup
    // change finds the data in place.
    for (int c = 0; c < 5; ++c) m.PVXmedias(r, c) = rows[r][c];
    m.PopupMenu_PVXmedia->AddRow(rows[r][medialist::WebName]);
  }
  if (chooseFirst) m.PopupMenu_PVXmedia->SetSelectedRowIndex(0);
}

void TestPrintWindow::initialState() {
  W_Main& m = w();
  QVERIFY(m.Metric);
  QCOMPARE(m.Label_CMwa->text(), QStringLiteral("cm"));
  QCOMPARE(m.Slider_FrameSize->maximum(), 400);
  QCOMPARE(m.Slider_FrameSize->minimum(), 5);
  QCOMPARE(m.Timer_Pricing->Period(), 1000);
  QCOMPARE(m.PopupMenu_PVXedge->SelectedRowIndex(), 0);
  // Qt Test runs slots in the order they are declared, so black is seen here before edgeRows()
  // turns the value white.
  QCOMPARE(m.EdgeColorValue, QColor(Qt::black));
}

// A typed side gives the other by the picture's aspect (3000 x 2000 px).
void TestPrintWindow::typedSide_data() {
  // An empty logLine means that the log is not checked for that row.
  QTest::addColumn<bool>("metric");
  QTest::addColumn<int>("sliderBefore");
  QTest::addColumn<bool>("widthTyped");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("sliderAfter");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("logLine");
  // 60 cm x 2000 / 3000 gives a height of 40.0. The slider counts whole centimetres and follows
  // the typed width to 60.
  QTest::newRow("width 60 cm") << true << 50 << true << "60" << 60 << "60.0"
                               << "40.0"
                               << "Height set to 40.0 on TextField_RLwidth.LostFocus line 7 ";
  // A typed height leaves the slider at 50 and keeps its own text as typed; only the derived
  // width, 40 x 3000 / 2000, gets a decimal.
  QTest::newRow("height 40 cm") << true << 50 << false << "40" << 50 << "60.0"
                                << "40"
                                << "";
  // In inches the slider counts hundredths, so 24 becomes 2400, and sizes are written with three
  // decimals.
  QTest::newRow("width 24 inch") << false << 1000 << true << "24" << 2400 << "24.000"
                                 << "16.000"
                                 << "";
  // The slider cannot hold half a centimetre: it takes 55, the width is written back as 55.0, and
  // the height follows from that, 55 x 2 / 3 = 36.7, not from the typed 55.5.
  QTest::newRow("width 55.5 cm") << true << 50 << true << "55.5" << 55 << "55.0"
                                 << "36.7"
                                 << "Height set to 36.7 on TextField_RLwidth.LostFocus line 7 ";
  // In doubles 16.4 x 100 comes out just below 1640, so cutting it to an integer would give 1639
  // and a width of 16.390.
  QTest::newRow("width 16.4 inch") << false << 1000 << true << "16.4" << 1640 << "16.400"
                                   << "10.933"
                                   << "";
  // 0.5 x 3 / 2 is 0.75, rounded to one decimal and written without a leading zero.
  QTest::newRow("height 0.5 cm") << true << 50 << false << "0.5" << 50 << ".8"
                                 << "0.5"
                                 << "";
  QTest::newRow("height 40,5 cm: a comma is a point") << true << 50 << false << "40,5" << 50 << "60.8"
                                                      << "40,5"
                                                      << "";
}

void TestPrintWindow::typedSide() {
  QFETCH(bool, metric);
  QFETCH(int, sliderBefore);
  QFETCH(bool, widthTyped);
  QFETCH(QString, typed);
  QFETCH(QString, logLine);
  setUnits(metric);
  // Set while the width is still empty, so the slider moves without deriving anything, and the
  // later change comes from the typed side alone.
  w().Slider_FrameSize->setValue(sliderBefore);
  setPicture(3000, 2000);
  testenv::clearLog();
  if (widthTyped) {
    w().TextField_RLwidth->setText(typed);
    w().TextField_RLwidth_LostFocus();
  } else {
    w().TextField_RLheight->setText(typed);
    w().TextField_RLheight_LostFocus();
  }
  QTEST(w().Slider_FrameSize->value(), "sliderAfter");
  QTEST(w().TextField_RLwidth->text(), "width");
  QTEST(w().TextField_RLheight->text(), "height");
  if (!logLine.isEmpty()) QVERIFY(logTexts().contains(logLine));
  // A new size must start the wait for a new price.
  QVERIFY(w().Timer_Pricing->isActive());
  QVERIFY(!w().skip);
}

void TestPrintWindow::slider_data() {
  QTest::addColumn<bool>("metric");
  QTest::addColumn<int>("value");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("logLine");
  QTest::newRow("50 cm") << true << 50 << "50.0"
                         << "33.3"
                         << "Height set to 33.3 on Slider_FrameSize.ValueChanged line 24 ";
  // 1234 hundredths are 12.340 inches, and 12.34 x 2 / 3 = 8.227.
  QTest::newRow("12.34 inch") << false << 1234 << "12.340"
                              << "8.227"
                              << "";
  QTest::newRow("45 cm") << true << 45 << "45.0"
                         << "30.0"
                         << "Height set to 30.0 on Slider_FrameSize.ValueChanged line 24 ";
}

void TestPrintWindow::slider() {
  QFETCH(bool, metric);
  QFETCH(int, value);
  QFETCH(QString, logLine);
  setUnits(metric);
  // A Qt slider reports no change when it is given the value it already has, so it is first moved
  // to some other value.
  w().Slider_FrameSize->setValue(value == 50 ? 60 : 50);
  setPicture(3000, 2000);
  // Any width but zero will do; with an empty one the handler returns before it calculates, as
  // sliderWithoutWidth() checks.
  w().TextField_RLwidth->setText(QStringLiteral("20"));
  w().Label_calculatedPrice->setText(QStringLiteral("EUR 1.00"));
  testenv::clearLog();
  w().Slider_FrameSize->setValue(value);
  QTEST(w().TextField_RLwidth->text(), "width");
  QTEST(w().TextField_RLheight->text(), "height");
  const QStringList log = logTexts();
  // Here an empty logLine is a check of its own: in inches the line must be absent. The joined
  // text is searched so that it is found inside a longer entry too.
  if (logLine.isEmpty())
    QVERIFY(!log.join('\n').contains("Slider_FrameSize.ValueChanged line 24"));
  else
    QVERIFY(log.contains(logLine));
  QCOMPARE(w().Text_dpi->text(), QStringLiteral("150"));
  // A price worked out for the old size must not stay on show next to the new one.
  QCOMPARE(w().Label_calculatedPrice->text(), QString());
  QVERIFY(!w().skip);
  QVERIFY(w().Timer_Pricing->isActive());
}

void TestPrintWindow::sliderWithoutWidth() {
  setPicture(3000, 2000);
  w().Slider_FrameSize->setValue(77);
  QVERIFY(logTexts().contains("RL width zero: return"));
  QCOMPARE(w().TextField_RLwidth->text(), QString());
  QVERIFY(!w().Timer_Pricing->isActive());
  // No picture: the width follows, nothing is derived, the guard is down.
  w().PreviewImage = QImage();
  w().TextField_RLwidth->setText(QStringLiteral("20"));
  w().TextField_RLheight->setText(QStringLiteral("7"));
  // pvxpixW and pvxpixH still hold 3000 and 2000 here, yet the height stays 7: without
  // PreviewImage there is no aspect to use.
  w().Slider_FrameSize->setValue(30);
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("30.0"));
  QCOMPARE(w().TextField_RLheight->text(), QStringLiteral("7"));
  QVERIFY(!w().skip);
}

// A change of units keeps the number and changes its meaning: 120 cm becomes 120 inches, not 47.2.
// The slider goes from 120 to 12000 because its steps become hundredths, while the edge text and
// the calibrated pixelDistance stay as they are.
void TestPrintWindow::unitsChange() {
  setPicture(3000, 2000);
  w().TextField_RLwidth->setText(QStringLiteral("20"));
  w().Slider_FrameSize->setValue(120);
  w().TextField_PVXedge->setText(QStringLiteral("3"));
  w().pixelDistance = 123.0;  // as a calibration measured it
  setUnits(false);
  QVERIFY(!w().Metric);
  QCOMPARE(w().Slider_FrameSize->maximum(), 16000);
  QCOMPARE(w().Slider_FrameSize->value(), 12000);
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("120.000"));
  for (Label* l : {w().Label_CMwa, w().Label_CM, w().Label_edgeUnit})
    QCOMPARE(l->text(), QStringLiteral("inch"));
  QCOMPARE(w().TextField_PVXedge->text(), QStringLiteral("3"));
  QCOMPARE(w().pixelDistance, 123.0);
  setUnits(true);
  QCOMPARE(w().Slider_FrameSize->maximum(), 400);
  QCOMPARE(w().Slider_FrameSize->value(), 120);
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("120.0"));
  QCOMPARE(w().Label_edgeUnit->text(), QStringLiteral("cm"));
  QCOMPARE(w().pixelDistance, 123.0);
  // 4.5 inches back in cm is 4: below the range, so the slider takes its minimum.
  setUnits(false);
  w().Slider_FrameSize->setValue(450);
  setUnits(true);
  QCOMPARE(w().Slider_FrameSize->value(), 5);
}

void TestPrintWindow::mediaChoice() {
  setPicture(3000, 2000);
  w().TextField_RLwidth->setText(QStringLiteral("60"));
  w().TextField_RLheight->setText(QStringLiteral("40"));
  setMedia(true);
  QCOMPARE(w().LabelPVXprofile->text(), QStringLiteral("FAP310"));
  QCOMPARE(w().Label_PVXqueue->text(), QStringLiteral("EPSON-Q"));
  QVERIFY(!w().isCanvas);
  QVERIFY(logTexts().contains("Not a canvas"));
  // 3000 px over 60 cm is about 127 dpi, which the checks accept, so the button is on and no
  // reason is shown.
  QVERIFY(w().PushButton_PVXorder->isEnabled());
  QCOMPARE(w().Label_WhyNot->text(), QString());
  QVERIFY(w().Timer_Pricing->isActive());
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(1);
  QVERIFY(w().isCanvas);
  QVERIFY(logTexts().contains("It's a canvas"));
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(2);
  QCOMPARE(w().Label_PVXqueue->text(), QString());
  testenv::clearLog();
  // Row -1 takes the selection away: the order button goes off, but the profile label keeps the
  // last medium chosen.
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(-1);
  QVERIFY(!w().PushButton_PVXorder->isEnabled());
  QVERIFY(logTexts().contains("Disabled by PopupMenu_PVXmedia Paint due to no media selected"));
  QCOMPARE(w().LabelPVXprofile->text(), QStringLiteral("LUSTRE"));
}

void TestPrintWindow::mediaDuringStartUp() {
  setPicture(3000, 2000);
  // Turned off beforehand, so a handler that went on to the checks during start-up could be seen
  // turning it on.
  w().PushButton_PVXorder->setEnabled(false);
  App::instance().BootFlag = true;
  setMedia(false);
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(1);
  // Lowered before the checks, because a failing QCOMPARE returns from the function and would
  // leave the flag up for the tests that follow.
  App::instance().BootFlag = false;
  QCOMPARE(w().LabelPVXprofile->text(), QStringLiteral("CANVAS380"));
  QVERIFY(!w().isCanvas);
  QVERIFY(!w().PushButton_PVXorder->isEnabled());
  QVERIFY(!w().Timer_Pricing->isActive());
  QVERIFY(logTexts().contains("not yet, still booting"));
}

// A height of 450 is over the limit of 400 and is cut to 400 less the edge of 3, so 397.0; the
// width follows the aspect, 397 x 6000 / 4000 = 595.5. That width stands although it is over 400
// too, since this call cuts by height only.
void TestPrintWindow::heightCut() {
  setPicture(6000, 4000);
  w().TextField_PVXedge->setText(QStringLiteral("3"));
  w().TextField_RLwidth->setText(QStringLiteral("675"));
  w().TextField_RLheight->setText(QStringLiteral("450"));
  testenv::clearLog();
  w().PVXcheckHeight();
  QCOMPARE(w().TextField_RLheight->text(), QStringLiteral("397.0"));
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("595.5"));
  const QStringList log = logTexts();
  QVERIFY(log.contains("Print exceeds maximum height of 400"));
  QVERIFY(log.contains("Height set to 397.0 on PVXcheckHeight line 42 "));
  QVERIFY(log.contains("CR fired by PVXcheckHeight"));
  QVERIFY(!w().skip);
  // Within the limit: the calculator gets millimetres.
  w().PVXcheckHeight();
  // 595.5 cm is 5955 mm. The second call cuts nothing, as 397.0 is within the limit.
  QCOMPARE(w().Text_Width->text(), QStringLiteral("5955"));
  QCOMPARE(w().Text_Height->text(), QStringLiteral("3970"));
  QVERIFY(!w().skip);
}

// Here the medium sets the limit: with a roll of 111.8 cm and an edge of 3 the largest width is
// 105.2. The height follows at 105.2 x 4000 / 3000 = 140.3.
void TestPrintWindow::widthCut() {
  setPicture(3000, 4000);
  setMedia(false);
  w().TextField_PVXedge->setText(QStringLiteral("3"));
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(0);  // 1118 mm
  w().TextField_RLwidth->setText(QStringLiteral("150.0"));
  w().TextField_RLheight->setText(QStringLiteral("200.0"));
  testenv::clearLog();
  w().PVXcheckWidth();
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("105.2"));
  QCOMPARE(w().TextField_RLheight->text(), QStringLiteral("140.3"));
  const QStringList log = logTexts();
  QVERIFY(log.contains("PVX new max =105.2"));
  QVERIFY(log.contains("Setting width to 400"));
  QVERIFY(log.contains("Height set to 140.3 on PVXcheckWidth line 47 "));
  QVERIFY(!w().skip);
  // 100.0 is below 105.2, so this call leaves the size alone and passes it on in millimetres.
  w().TextField_RLwidth->setText(QStringLiteral("100.0"));
  w().TextField_RLheight->setText(QStringLiteral("133.3"));
  w().PVXcheckWidth();
  QCOMPARE(w().Text_Width->text(), QStringLiteral("1000"));
  QCOMPARE(w().Text_Height->text(), QStringLiteral("1333"));
  QCOMPARE(w().Text_dpi->text(), QStringLiteral("300"));
}

// On canvas each side goes to a multiple of 5 cm and the part beyond the lower multiple is kept.
// 57.6 is 55 + 2.6 and goes up to 60; 37.5 is 35 + 2.5, exactly half, and goes down to 35.
void TestPrintWindow::canvasRounding() {
  setPicture(3000, 2000);
  setMedia(false);
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(1);  // canvas
  w().TextField_RLwidth->setText(QStringLiteral("57.6"));
  w().TextField_RLheight->setText(QStringLiteral("37.5"));
  w().PVXcheckSize();
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("60"));
  QCOMPARE(w().TextField_RLheight->text(), QStringLiteral("35"));
  // Compared with a tolerance because 57.6 has no exact binary form, so the remainder is not
  // exactly 2.6.
  QVERIFY(qAbs(w().RemainderX - 2.6) < 1e-9);
  QVERIFY(qAbs(w().RemainderY - 2.5) < 1e-9);
  QVERIFY(!w().skip);
  // Another medium keeps the remainders.
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(0);
  QVERIFY(qAbs(w().RemainderX - 2.6) < 1e-9);
}

// The rows are None, Mirror, White and Color. Choosing one of the last three enables the field and
// writes the default edge over whatever was typed, so 4.5 goes back to 3; None writes 0 and
// disables it.
void TestPrintWindow::edgeRows() {
  W_Main& m = w();
  m.PopupMenu_PVXedge->SetSelectedRowIndex(1);
  QVERIFY(m.TextField_PVXedge->isEnabled());
  QCOMPARE(m.TextField_PVXedge->text(), QStringLiteral("3"));
  // isHidden() reads the widget's own flag, whereas isVisible() would also be false when only a
  // parent is not shown.
  QVERIFY(m.Canvas_bordercolor->isHidden());
  m.TextField_PVXedge->setText(QStringLiteral("4.5"));
  m.PopupMenu_PVXedge->SetSelectedRowIndex(2);
  QCOMPARE(m.TextField_PVXedge->text(), QStringLiteral("3"));
  QCOMPARE(m.EdgeColorValue, QColor(Qt::white));
  m.PopupMenu_PVXedge->SetSelectedRowIndex(3);
  QVERIFY(!m.Canvas_bordercolor->isHidden());
  QVERIFY(!m.Label_borderColor->isHidden());
  m.PopupMenu_PVXedge->SetSelectedRowIndex(0);
  QVERIFY(!m.TextField_PVXedge->isEnabled());
  QCOMPARE(m.TextField_PVXedge->text(), QStringLiteral("0"));
  QVERIFY(m.Canvas_bordercolor->isHidden());
  setUnits(false);
  m.PopupMenu_PVXedge->SetSelectedRowIndex(1);
  QCOMPARE(m.TextField_PVXedge->text(), QStringLiteral("1.5"));
  // No price is asked for an edge.
  QVERIFY(!m.Timer_Pricing->isActive());
}

void TestPrintWindow::edgeColour() {
  W_Main& m = w();
  m.PopupMenu_PVXedge->SetSelectedRowIndex(3);
  const QImage white = m.Canvas_bordercolor->grab().toImage();
  // One pixel inside the swatch shows the chosen colour, and the corner pixel shows the frame
  // around it.
  QCOMPARE(white.pixelColor(10, 10), QColor(Qt::white));
  QCOMPARE(white.pixelColor(0, 0), QColor(0x22, 0x22, 0x22));
  (**m_dialogs).colourAnswers.push_back(QColor(255, 0, 0));
  m.Canvas_bordercolor_MouseDown(1, 1);
  QCOMPARE(m.EdgeColorValue, QColor(255, 0, 0));
  QCOMPARE(m.Canvas_bordercolor->grab().toImage().pixelColor(10, 10), QColor(255, 0, 0));
  // Cancel keeps the colour in use.
  m.Canvas_bordercolor_MouseDown(1, 1);
  QCOMPARE(m.EdgeColorValue, QColor(255, 0, 0));
  // Mirror leaves the colour alone, but choosing Color again starts from white, so the red picked
  // before is lost.
  m.PopupMenu_PVXedge->SetSelectedRowIndex(1);
  QCOMPARE(m.EdgeColorValue, QColor(255, 0, 0));
  m.PopupMenu_PVXedge->SetSelectedRowIndex(3);
  QCOMPARE(m.EdgeColorValue, QColor(Qt::white));
}

void TestPrintWindow::canvasEdge_data() {
  QTest::addColumn<bool>("metric");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("edge");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QString>("reason");
  QTest::newRow("None") << true << 0 << "" << false << "Invalid canvas Edge";
  QTest::newRow("Mirror 3 cm") << true << 1 << "3" << true << "";
  QTest::newRow("Mirror 2.9 cm: told why") << true << 1 << "2.9" << false << "Invalid canvas Edge";
  QTest::newRow("White, inch default") << false << 2 << "" << true << "";
  QTest::newRow("Color 1.49 inch") << false << 3 << "1.49" << false << "Invalid canvas Edge";
}

void TestPrintWindow::canvasEdge() {
  QFETCH(bool, metric);
  QFETCH(int, row);
  QFETCH(QString, edge);
  setUnits(metric);
  setPicture(3000, 2000);
  setMedia(false);
  // Either size gives about 250 dpi from 3000 px, so the resolution cannot be what turns the
  // button off.
  w().TextField_RLwidth->setText(metric ? "30" : "12");
  w().TextField_RLheight->setText(metric ? "20" : "8");
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(1);  // canvas
  w().PopupMenu_PVXedge->SetSelectedRowIndex(row);
  // Must follow the choice of row, which would overwrite the typed edge with the default.
  if (!edge.isEmpty()) w().TextField_PVXedge->setText(edge);
  w().Timer_Pricing_Action();
  QTEST(w().PushButton_PVXorder->isEnabled(), "enabled");
  QTEST(w().Label_WhyNot->text(), "reason");
}

// The order button follows the resolution worked out now, not a label
// painted earlier.
void TestPrintWindow::freshResolutionDecides() {
  setPicture(3000, 2000);
  setMedia(true);
  w().TextField_RLwidth->setText(QStringLiteral("200"));  // 3000 px over 78.7 inches: 38 dpi
  w().TextField_RLheight->setText(QStringLiteral("133.3"));
  w().Label_outdpi->setText(QStringLiteral("300"));  // a stale paint
  w().PushButton_PVXorder->setEnabled(true);
  w().PVXcheckSize();
  QVERIFY(!w().PushButton_PVXorder->isEnabled());
  QCOMPARE(w().Label_WhyNot->text(), QStringLiteral("Resolution too low"));
  QCOMPARE(w().Label_outdpi->text(), QStringLiteral("38"));
  // And the other way round: a stale low paint does not block a good print.
  w().TextField_RLwidth->setText(QStringLiteral("20"));
  w().TextField_RLheight->setText(QStringLiteral("13.3"));
  w().Label_outdpi->setText(QStringLiteral("-"));
  w().PVXcheckSize();
  QVERIFY(w().PushButton_PVXorder->isEnabled());
  // 3000 px over 20 cm, or 7.874 inches, gives 381.
  QCOMPARE(w().Label_outdpi->text(), QStringLiteral("381"));
}

// No picture, no pixel width, no resolution: "-" and an invalid print,
// never an infinity, and the calculator's guard is never left up.
void TestPrintWindow::nothingToDivideBy() {
  setMedia(true);
  w().PushButton_PVXorder->setEnabled(true);
  w().TextField_RLwidth->setText(QStringLiteral("30"));
  w().PVXcheckSize();  // no picture
  QVERIFY(!w().PushButton_PVXorder->isEnabled());
  QCOMPARE(w().Label_outdpi->text(), QStringLiteral("-"));

  setPicture(3000, 2000);
  // Now the picture is there and only the pixel width is missing, which has to end in the same
  // dash.
  w().pvxpixW = 0;
  w().PushButton_PVXorder->setEnabled(true);
  w().PVXcheckSize();
  QVERIFY(!w().PushButton_PVXorder->isEnabled());
  QCOMPARE(w().Label_outdpi->text(), QStringLiteral("-"));
  // grab() forces a paint, so the paint code also meets the missing pixel width and must keep the
  // dash.
  const QImage stars = w().Canvas_Q->grab().toImage();
  QVERIFY(!stars.isNull());
  QCOMPARE(w().Label_outdpi->text(), QStringLiteral("-"));

  w().PVXcheckHeight();
  QVERIFY(!w().skip);
  w().HRpixelWidth = w().HRpixelHeight = 0;
  // Changing the text runs the calculator at once, here with zero pixels and zero dpi, so there is
  // no size to give.
  w().Text_dpi->setText(QStringLiteral("0"));
  QCOMPARE(w().Text_Width->text(), QStringLiteral("-"));
  QCOMPARE(w().Text_Height->text(), QStringLiteral("-"));
  QVERIFY(!w().skip);
  w().Text_Height->setText(QStringLiteral("100"));
  w().Text_Height_LostFocus();
  QCOMPARE(w().Text_Width->text(), QStringLiteral("-"));
  QVERIFY(!w().skip);
  for (QWidget* f : {static_cast<QWidget*>(w().TextField_RLwidth),
                     static_cast<QWidget*>(w().TextField_RLheight), static_cast<QWidget*>(w().Text_dpi)})
    QVERIFY(!qobject_cast<QLineEdit*>(f)->text().contains("inf"));
}

// A comma typed in a size field is a decimal point for every reader.
void TestPrintWindow::commaInEverySizeReader() {
  setPicture(3000, 4000);
  setMedia(true);
  w().TextField_RLwidth->setText(QStringLiteral("400,5"));
  w().TextField_RLheight->setText(QStringLiteral("534"));
  // Raised so that the size limit stays out of the first half, which is about the resolution only.
  w().MaxPrintSize = QStringLiteral("5000");
  w().PVXcheckSize();
  QCOMPARE(w().Label_outdpi->text(), QStringLiteral("19"));  // 3000 px over 157.68 inches
  // At 100000 px the resolution is ample, and the next lines drop the medium and its roll width.
  // Only the limit of 400 is then left to object to 400.5.
  w().pvxpixW = 100000;
  w().MaxPrintSize = QStringLiteral("400");
  w().PopupMenu_PVXmedia->SetSelectedRowIndex(-1);
  w().PVXcheckSize();
  QCOMPARE(w().Label_WhyNot->text(), QStringLiteral("Too wide"));  // 400.5 > 400
  QCOMPARE(textColour(w().TextField_RLwidth), QColor(Qt::red));
  QCOMPARE(textColour(w().TextField_RLheight), QColor(Qt::white));
  w().PVXcheckWidth();
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("400.0"));
}

void TestPrintWindow::calculator() {
  W_Main& m = w();
  // Each change of Text_dpi runs the calculator, which stores the value in HRpixelRes and marks a
  // low one. 99.5 turns red and bold, 150 goes back to black and plain.
  m.HRpixelWidth = m.HRpixelHeight = 0;
  m.Text_dpi->setText(QStringLiteral("99.5"));
  QCOMPARE(m.HRpixelRes, 99.5);
  QCOMPARE(textColour(m.Text_dpi), QColor(Qt::red));
  QVERIFY(m.Text_dpi->font().bold());
  QCOMPARE(m.Indicator->FillColor, QColor(0xFF, 0xC7, 0x00));
  m.Text_dpi->setText(QStringLiteral("150"));
  QCOMPARE(textColour(m.Text_dpi), QColor(Qt::black));
  QVERIFY(!m.Text_dpi->font().bold());
  QCOMPARE(m.Indicator->FillColor, QColor(0xFF, 0xC7, 0x00));
  QCOMPARE(m.Text_Width->text(), QString());  // 0 px at 150 dpi: zero, written "######"
  // While the guard is up nothing computes; Return in the field takes it down.
  m.skip = true;
  m.Text_dpi->setText(QStringLiteral("42"));
  QCOMPARE(m.HRpixelRes, 150.0);
  QVERIFY(!m.Text_dpi_KeyDown(QStringLiteral("a")));
  QVERIFY(m.skip);
  // Character 13 is Return. The handler gives false for this key as for the letter, but only
  // Return lowers the guard; leaving the field does so too, as checked below.
  QVERIFY(!m.Text_dpi_KeyDown(QString(QChar(13))));
  QVERIFY(!m.skip);
  m.Text_dpi->setText(QStringLiteral("43"));
  QCOMPARE(m.HRpixelRes, 43.0);
  m.skip = true;
  m.Text_dpi_LostFocus();
  QVERIFY(!m.skip);
  m.HRpixelWidth = 3000;
  m.HRpixelHeight = 2000;
  // 254 mm are 10 inches, so 3000 px give 300 dpi, and 2000 px at 300 dpi are 169.3 mm, written as
  // 169.
  m.Text_Width->setText(QStringLiteral("254"));
  m.Text_Width_LostFocus();
  QCOMPARE(m.Text_dpi->text(), QStringLiteral("300.0000"));
  QCOMPARE(m.Text_Height->text(), QStringLiteral("169"));
  QCOMPARE(m.HRpixelRes, 300.0);
  // init() does not clear these, and later tests should not inherit a picture size from here.
  m.HRpixelWidth = m.HRpixelHeight = 0;
}

// The quality indicator never waits for the service while it paints: the
// artwork's details are asked for afterwards, once per selection.
void TestPrintWindow::pixelWidthAskedOutsidePaint() {
  // A missing pixel width together with a selected artwork is what makes the paint ask for
  // details.
  w().pvxpixW = 0;
  w().Label_SelectedPVX->setText(QStringLiteral("2_2001  (Sunset)"));
  w().Canvas_Q->grab();
  QCOMPARE(printWindowState().detailsAskedFor, QStringLiteral("2_2001  (Sunset)"));
  QVERIFY(printWindowState().detailsPending);
  // QTRY_VERIFY keeps processing events while it waits, which gives the request that was put off
  // during the paint its chance to run and finish.
  QTRY_VERIFY(!printWindowState().detailsPending);
  // A second paint with the same selection must not ask again, or each repaint would send a
  // request. A label of "-" stands for no selection and asks for nothing either.
  w().Canvas_Q->grab();
  QVERIFY(!printWindowState().detailsPending);
  w().Label_SelectedPVX->setText(QStringLiteral("-"));
  w().Canvas_Q->grab();
  QVERIFY(!printWindowState().detailsPending);
}

// The timer's action: waiting text, checks, and the known-size field's focus
// while a calibration waits for it.
void TestPrintWindow::pricingTimerAction() {
  setPicture(3000, 2000);
  setMedia(true);
  w().TextField_RLwidth->setText(QStringLiteral("20"));
  w().TextField_RLheight->setText(QStringLiteral("13.3"));
  // Turned off first, so that finding it on afterwards is the work of the action's checks.
  w().PushButton_PVXorder->setEnabled(false);
  w().Label_ScaleHelp->setText(Strings::text(QStringLiteral("Strings.ChooseSize")));
  w().Label_SelectedPVX->setText(QString());  // no artwork key: the price label keeps the waiting text
  w().Timer_Pricing_Action();
  QCOMPARE(w().Label_calculatedPrice->text(), QStringLiteral("Please wait"));
  QVERIFY(w().PushButton_PVXorder->isEnabled());
  // The window's own focusWidget() names the child that has or would get the focus, so the check
  // does not depend on the test window being active.
  QCOMPARE(w().focusWidget(), static_cast<QWidget*>(w().TextField_SizeRef));
  w().Label_ScaleHelp->setText(QString());
  // With no help text no calibration is waiting, and the action must not pull the focus away from
  // a field in which the user is typing.
  w().TextField_RLwidth->setFocus();
  w().Timer_Pricing_Action();
  QCOMPARE(w().focusWidget(), static_cast<QWidget*>(w().TextField_RLwidth));
  // Back to the value from initTestCase(), which keeps the timer from asking for prices.
  w().Label_SelectedPVX->setText(QStringLiteral("-"));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it;
// without that its meta-object code would be missing at link time.
TESSIVO_TEST_MAIN(TestPrintWindow, App)
#include "tst_print_window.moc"
