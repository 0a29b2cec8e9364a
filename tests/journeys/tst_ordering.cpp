#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <cmath>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// Ordering a print as a person does: find an artwork a few pages on, choose
// it, see it on the wall of two rooms and move it there with the mouse, size
// it by typing and with the slider, choose medium and edge, and order.
namespace {
// Plain walls, so that what is not wall is the artwork and its shadow.
struct Room {
  const char* text;  // as the room pop-up shows it
  const char* file;
  QSize photo;
  QRgb wall;
};
// A small photo, drawn larger than itself, and a large one drawn smaller;
// neither scale a whole number at the window's size.
const Room kRooms[] = {{"Small wall", "Small wall*%300.jpg", {300, 200}, qRgb(96, 150, 118)},
                       {"Large wall", "Large wall*%420.jpg", {1600, 1067}, qRgb(150, 110, 160)}};

bool near(QRgb c, QRgb wall) {
  return std::abs(qRed(c) - qRed(wall)) < 24 && std::abs(qGreen(c) - qGreen(wall)) < 24 &&
         std::abs(qBlue(c) - qBlue(wall)) < 24;
}

// Where the room view shows something other than wall: the artwork with its
// shadow, in the view's coordinates. Only the columns where the photo is
// drawn count (the wall along the bottom row marks them); nothing while the
// room is not shown.
QRect artworkShown(QWidget* view, const Room& room) {
  const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int bottom = shot.height() - 2;
  int left = 0, right = shot.width() - 1;
  while (left < shot.width() && !near(shot.pixel(left, bottom), room.wall)) ++left;
  while (right > left && !near(shot.pixel(right, bottom), room.wall)) --right;
  QRect found;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = left + 1; x < right; ++x)
      if (!near(shot.pixel(x, y), room.wall)) found |= QRect(x, y, 1, 1);
  return found;
}
}  // namespace

class TestOrderingJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void chooseMoveSizeAndOrder();

 private:
  W_Main& w() { return journey::window(); }
  // Presses on the artwork and drags it by `by` in steps of at most `step`
  // view pixels; false (with the reason) when it is not under the pointer
  // afterwards to within one photo pixel.
  bool dragArtwork(const Room& room, QPoint by, int step);

  FakeService m_fake{[] {
    fakeservice::Options o;
    o.generatedArtworks = 80;
    return o;
  }()};
};

void TestOrderingJourney::initTestCase() {
  // The rooms an earlier run left; the program adds its own only to an empty library.
  const QString rooms = Folders::PVXapp() + QStringLiteral("/Rooms");
  QVERIFY(QDir().mkpath(rooms));
  for (const Room& r : kRooms) {
    QImage photo(r.photo, QImage::Format_RGB32);
    photo.fill(r.wall);
    QVERIFY(ImageFiles::writeJpeg(photo, rooms + QLatin1Char('/') + QString::fromLatin1(r.file), 95).ok());
  }
  QVERIFY(journey::start(m_fake));
}

void TestOrderingJourney::cleanupTestCase() {
  m_fake.stop();
}

bool TestOrderingJourney::dragArtwork(const Room& room, QPoint by, int step) {
  QWidget* view = journey::control("CanvasRoom");
  const QRect before = artworkShown(view, room);
  if (before.isEmpty())
    return QTest::qVerify(false, "artwork shown", "no artwork on the wall", __FILE__, __LINE__);
  const QPoint grabbed = before.center();
  const int steps = qMax(std::abs(by.x()), std::abs(by.y())) / step + 1;
  if (!journey::dragDirectly(view, grabbed, grabbed + by, steps)) return false;
  const QRect after = artworkShown(view, room);
  // The point of the artwork that was grabbed is under the pointer: to within
  // one photo pixel, and the view's own rounding of the artwork's edges.
  const double photoPixel = double(view->height()) / room.photo.height();
  const auto middle = [](const QRect& r) { return QPointF(r.left() + r.right(), r.top() + r.bottom()) / 2; };
  const QPointF off = middle(after) - middle(before) - QPointF(by);
  const double tolerance = photoPixel + 1.5;
  const bool under = std::abs(off.x()) <= tolerance && std::abs(off.y()) <= tolerance &&
                     std::abs(after.width() - before.width()) <= 2 &&
                     std::abs(after.height() - before.height()) <= 2;
  const QString why = QStringLiteral(
                          "%1, %2 steps of a move by (%3, %4): the grabbed point ends (%5, %6) from the "
                          "pointer, the artwork %7 x %8 (was %9 x %10)")
                          .arg(QString::fromLatin1(room.text))
                          .arg(steps)
                          .arg(by.x())
                          .arg(by.y())
                          .arg(off.x())
                          .arg(off.y())
                          .arg(after.width())
                          .arg(after.height())
                          .arg(before.width())
                          .arg(before.height());
  return QTest::qVerify(under, "under the pointer", qPrintable(why), __FILE__, __LINE__);
}

void TestOrderingJourney::chooseMoveSizeAndOrder() {
  m_fake.clearRequests();
  // ---- Selection: a card looked at on page 1, on to page 3 with the arrow
  // key, a card there. The second key comes after a search hid the list
  // that had the keyboard: it still pages.
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  QVERIFY(!journey::clickCardDirectly(2).isEmpty());
  QVERIFY(journey::keyDirectly(Qt::Key_Right));
  QVERIFY(journey::onPage(2));
  QVERIFY(journey::keyDirectly(Qt::Key_Right));
  QVERIFY(journey::onPage(3));
  const QString card = journey::clickCardDirectly(3);
  QVERIFY(!card.isEmpty());
  QVERIFY(journey::listSettled());
  QCOMPARE(journey::shownText("Label_SelectedPVX"), card.mid(3));
  QVERIFY(journey::shownText("Label_PVXpages").startsWith(QStringLiteral("Page 3 / ")));
  QCOMPARE(m_fake.requests("/pvx/images").size(), 3);
  QVERIFY(!w().PreviewImage.isNull());
  QCOMPARE(w().PreviewImage, w().piDogSimpleList->Item(3)->Image());
  const QString key = card.mid(3).section(QLatin1Char(' '), 0, 0);  // "publisher_image"

  // ---- Wall Art page, on each room: the artwork follows the pointer, slowly and fast.
  QVERIFY(journey::clickDirectly("PushButton_confirmPVXselection"));
  QVERIFY(journey::waitFor([] { return journey::shown("CanvasRoom"); }));
  QWidget* view = journey::control("CanvasRoom");
  for (const Room& room : kRooms) {
    QVERIFY(journey::chooseDirectly("Popup_Rooms", QString::fromLatin1(room.text)));
    QVERIFY(journey::waitFor([&] { return !artworkShown(view, room).isEmpty(); }));
    QVERIFY(dragArtwork(room, QPoint(83, 31), 1));
    QVERIFY(dragArtwork(room, QPoint(-121, 37), 23));
  }

  // ---- Size: typed, then one click on the slider's track.
  auto* width = journey::control<QLineEdit>("TextField_RLwidth");
  QVERIFY(width);
  QVERIFY(journey::clickDirectly(width));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("20")));
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  auto* slider = journey::control<QSlider>("Slider_FrameSize");
  QVERIFY(slider);
  QVERIFY(journey::waitFor([&] { return slider->value() == 20; }));
  QCOMPARE(journey::shownText("TextField_RLwidth"), QStringLiteral("20.0"));
  // The height follows, at the artwork's proportions (half as high again as
  // wide, as near as its preview's pixels tell).
  const auto heightFollows = [](double width) {
    return std::abs(journey::shownText("TextField_RLheight").toDouble() - width * 1.5) < width * 1.5 * 0.01;
  };
  QVERIFY2(heightFollows(20), qPrintable(journey::shownText("TextField_RLheight")));
  // Right of the handle: one page step up, and no more once the button is up.
  QVERIFY(journey::clickDirectly(slider, QPoint(slider->width() - 6, slider->height() / 2)));
  QVERIFY(journey::sliderAtRest(slider));
  QCOMPARE(slider->value(), 40);
  QCOMPARE(journey::shownText("TextField_RLwidth"), QStringLiteral("40.0"));
  QVERIFY2(heightFollows(40), qPrintable(journey::shownText("TextField_RLheight")));

  // ---- Medium and edge; then the price.
  QVERIFY(journey::chooseDirectly("PopupMenu_PVXmedia", QStringLiteral("Canvas Satin 380g")));
  QVERIFY(journey::chooseDirectly("PopupMenu_PVXedge", QStringLiteral("Mirror")));
  // The price of this print: asked for the chosen medium at 40 cm, shown with its currency.
  const QRegularExpression priceShown(QStringLiteral("^EUR \\d+\\.\\d\\d"));
  const auto pricedAsChosen = [&] {
    const auto asked = m_fake.requests("/pvx/images/price");
    if (asked.isEmpty()) return false;
    const auto last = asked.last().json();
    return last["ProfileName"] == "CANVAS380_HPZ6" && last["FrameWidth"] == 400.0 &&
           journey::shownText("Label_calculatedPrice").contains(priceShown);
  };
  QVERIFY2(journey::waitFor(pricedAsChosen), qPrintable(journey::shownText("Label_calculatedPrice")));
  QVERIFY2(journey::enabled("PushButton_PVXorder"), qPrintable(journey::shownText("Label_WhyNot")));

  // ---- The order: the notes dialog filled in by typing, then OK; the outcome box.
  journey::ModalAnswers answers;
  answers.act([](QWidget* dialog) {
    auto* reference = dialog->findChild<QLineEdit*>(QStringLiteral("TextField_OrderRef"));
    if (reference && journey::clickDirectly(reference)) journey::typeDirectly(QStringLiteral("PO-77"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("TextField_ShipName"));
    if (name && journey::clickDirectly(name)) journey::typeDirectly(QStringLiteral("Ann Lee"));
    journey::clickDirectly(dialog->findChild<QWidget*>(QStringLiteral("PushButton_OK")));
  });
  answers.enter();
  QVERIFY(journey::clickDirectly("PushButton_PVXorder"));
  QVERIFY(journey::waitFor([&] { return answers.allUsed() && !QApplication::activeModalWidget(); }, 30000));
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));
  QVERIFY2(answers.leftOpen.isEmpty(), qPrintable(answers.leftOpen.join(" | ")));

  const auto jobs = m_fake.requests("/pvx/jobs/submit");
  QCOMPARE(jobs.size(), 1);
  // The chosen artwork (3000 x 4500 px at 300 dpi: 25.4 cm wide) at 40 cm on
  // canvas with a mirrored edge, the notes as typed.
  nlohmann::ordered_json job = jobs[0].json();
  const QStringList ids = key.split(QLatin1Char('_'));
  QCOMPARE(ids.size(), 2);
  QVERIFY(std::abs(job["ImageScale"].get<double>() - 40 / 25.4) < 1e-9);
  // 40 / 25.4 is 1.5748031496062993 at every digit; it goes to its fifteenth decimal.
  QVERIFY2(jobs[0].body.contains("\"ImageScale\":1.574803149606299,"), jobs[0].body.constData());
  nlohmann::ordered_json want = {{"APIKey", m_fake.apiKey().toStdString()},
                                 {"PublisherID", ids[0].toStdString()},
                                 {"ImageID", ids[1].toStdString()},
                                 {"ServerID", "8"},
                                 {"QueueName", "HP-Z6-CANVAS"},
                                 {"ProfileName", "CANVAS380_HPZ6"},
                                 {"FrameWidth", 400.0},
                                 {"FrameHeight", 600.0},
                                 {"FitFill", "fill"},
                                 {"ImageX", 0},
                                 {"ImageY", 0},
                                 {"ImageScale", job["ImageScale"]},
                                 {"ImageRotation", 0},
                                 {"ImageMirror", "none"},
                                 {"Quantity", 1},
                                 {"OuterBorder1Size", 0},
                                 {"OuterBorder2Size", 0},
                                 {"InnerBorder1Size", 0},
                                 {"InnerBorder2Size", 0},
                                 {"CanvasBorderSize", 30.0},
                                 {"CanvasBorderType", "mirror"},
                                 {"CanvasCutLineType", "none"},
                                 {"CropMarks", false},
                                 {"BoundaryMarks", true},
                                 {"JobNest", false},
                                 {"JobCut", true},
                                 {"JobLable", true},
                                 {"Notes", "Ann Lee\n\n\n\n   \n\nPhone Number: \n\nComment: "},
                                 {"OrderRef", "demo: PO-77"},
                                 {"JobHold", true},
                                 {"OuterLeftMargin", 0},
                                 {"OuterRightMargin", 0},
                                 {"OuterTopMargin", 0},
                                 {"OuterBottomMargin", 0},
                                 {"JobRotation", 0},
                                 {"JobMirror", "none"},
                                 {"JobJustification", "left"},
                                 {"JobShiftX", 0},
                                 {"JobShiftY", 0},
                                 {"Proof", false},
                                 {"JobPriority", "high"},
                                 {"ClientOrigin", "PVX app"}};
  // Member for member, in order, numbers as written.
  QCOMPARE(QString::fromUtf8(jobs[0].body), QString::fromStdString(want.dump()));

  // ---- The certificate: written and handed to the desktop.
  QCOMPARE(journey::desktop().opened.size(), 1);
  const QFileInfo certificate(journey::desktop().opened[0]);
  QVERIFY(certificate.exists());
  QCOMPARE(certificate.absolutePath(), QDir(Folders::certificates()).absolutePath());
  QVERIFY2(certificate.fileName().startsWith(QStringLiteral("Tessivo_Print") + key + QLatin1Char('_')),
           qPrintable(certificate.fileName()));
  const ImageFiles::ReadResult page = ImageFiles::read(certificate.absoluteFilePath());
  QVERIFY(page.ok());
  QCOMPARE(page.image.size(), QSize(3508, 2480));
  // The notes dialog, then the outcome.
  QCOMPARE(answers.texts.size(), 2);
  QCOMPARE(answers.texts[1], Strings::text(QStringLiteral("Strings.PVXorderPlaced")));
}

TESSIVO_TEST_MAIN(TestOrderingJourney, App)
#include "tst_ordering.moc"
