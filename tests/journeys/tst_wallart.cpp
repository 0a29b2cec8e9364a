#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/Controls.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "support/CameraJpeg.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// The Wall Art page as a person uses it: calibrating a room by typing a
// known width, and sizing the print with the slider.
class TestWallArtJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void confirmedHeightShowsItsFirstDigits();
  void keysTypedIntoACalibrationWidthWaitForNoComposition();
  void sliderToTheEndInInchesKeepsTheOrderButton_data();
  void sliderToTheEndInInchesKeepsTheOrderButton();
  void importingACameraPhotoKeepsTheWindowAnswering();
  void portraitPhonePhotoImportedUpright();

 private:
  W_Main& w() { return journey::window(); }
  QString rooms() const { return Folders::PVXapp() + QStringLiteral("/Rooms"); }
  // Searches, clicks the card of that title and confirms it.
  bool confirmArtwork(const QString& title);
  // The slider's handle centre, where a person grabs it.
  static QPoint handleOf(QSlider* slider);
  QImage roomOnScreen() { return w().CanvasRoom->grab().toImage(); }

  FakeService m_fake;
};

void TestWallArtJourney::initTestCase() {
  // 40 x 26.7 inches at its own 300 dpi: wide enough for any medium.
  m_fake.addArtwork("1", "9001", "Grand Panorama", 12000, 8000, 300);
  // 25.4 x 33.86666666666667 cm at its own 300 dpi.
  m_fake.addArtwork("1", "9002", "Tall Harbour", 3000, 4000, 300);
  // A room photo of 3000 x 2000 whose width is 60 cm, as a calibration left it.
  QVERIFY(QDir().mkpath(rooms()));
  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(QColor(0xD9D2C5));
  QVERIFY(ImageFiles::writeJpeg(photo, rooms() + QStringLiteral("/Studio*%060.jpg"), 85).ok());
  QVERIFY(journey::start(m_fake));
}

void TestWallArtJourney::cleanupTestCase() {
  m_fake.stop();
}

bool TestWallArtJourney::confirmArtwork(const QString& title) {
  if (!journey::toPageDirectly(0) || !journey::clickDirectly("PushButton_Search")) return false;
  if (!journey::waitFor(
          [] { return journey::shown("piDogSimpleList") && journey::enabled("UpDownArrows1"); }) ||
      !journey::listSettled())
    return false;
  int index = -1;
  for (int i = 0; i < w().piDogSimpleList->Count() && index < 0; ++i)
    if (w().piDogSimpleList->Item(i)->Label().contains(title)) index = i;
  const auto at = journey::cardInView(index);
  if (!at || !journey::clickDirectly(w().piDogSimpleList, *at)) return false;
  if (!journey::waitFor([] { return journey::enabled("PushButton_confirmPVXselection"); })) return false;
  return journey::clickDirectly("PushButton_confirmPVXselection") &&
         journey::waitFor([&] { return w().TabPanel1->Value() == 1 && journey::shown("CanvasRoom"); });
}

QPoint TestWallArtJourney::handleOf(QSlider* slider) {
  QStyleOptionSlider opt;
  opt.initFrom(slider);
  opt.orientation = slider->orientation();
  if (opt.orientation == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  opt.minimum = slider->minimum();
  opt.maximum = slider->maximum();
  opt.sliderPosition = slider->sliderPosition();
  opt.sliderValue = slider->value();
  opt.singleStep = slider->singleStep();
  opt.pageStep = slider->pageStep();
  opt.tickPosition = slider->tickPosition();
  opt.tickInterval = slider->tickInterval();
  opt.upsideDown = slider->invertedAppearance();
  opt.subControls = QStyle::SC_SliderHandle;
  return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider).center();
}

// Confirming an artwork whose height has many digits: the height field, far
// narrower than them, shows them from the first, not the tail "6666667".
void TestWallArtJourney::confirmedHeightShowsItsFirstDigits() {
  QVERIFY(confirmArtwork(QStringLiteral("Tall Harbour")));
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));
  QVERIFY(journey::waitFor([] { return !journey::shownText("Label_calculatedPrice").isEmpty(); }));
  auto* height = journey::control<TextField>("TextField_RLheight");
  QVERIFY(height);
  QCOMPARE(journey::shownText("TextField_RLheight"), QStringLiteral("33.86666666666667"));
  QVERIFY(journey::focus() != height);
  // The digits do not fit: the field shows a part of them, and that part is the head.
  QVERIFY(QFontMetrics(height->font()).horizontalAdvance(height->text()) > height->textRoom());
  QCOMPARE(height->cursorPosition(), 0);
  // The cursor stands before the first digit, at the field's left edge.
  const int x = height->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  QVERIFY2(x >= 0 && x < height->width() / 4,
           qPrintable(QStringLiteral("cursor at x %1 of %2").arg(x).arg(height->width())));
}

// Adjust, two clicks on a known object, then its width typed while the
// window is busy: the keys arrive together, each one is taken at once and
// none waits for the room to be composed; the room follows the typed width
// once, when the typing rests.
void TestWallArtJourney::keysTypedIntoACalibrationWidthWaitForNoComposition() {
  QVERIFY(confirmArtwork(QStringLiteral("Rooftops of Lyon")));
  QVERIFY(journey::chooseDirectly("Popup_Rooms", QStringLiteral("Studio")));
  QVERIFY(journey::waitFor([&] { return !w().RoomPic.isNull() && w().RoomPic.width() == 3000; }));
  // An object 450 px across: its first typed digit, 1 cm, makes the artwork
  // many times the photo's size.
  QVERIFY(journey::measureOnTheRoomDirectly(450));
  QCOMPARE(journey::shownText("Label_ScaleHelp"), QStringLiteral("Now enter the width of the object"));
  // The program puts the keyboard into the field; the price comes meanwhile.
  QVERIFY(journey::waitFor([] { return journey::focus() == journey::control("TextField_SizeRef"); }));
  QVERIFY(journey::waitFor([] { return !journey::shownText("Label_calculatedPrice").isEmpty(); }));
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));
  const QImage before = roomOnScreen();

  testenv::clearLog();
  const QString composed = QStringLiteral("CR fired by TextField_SizeRef TextChange");
  QElapsedTimer typing;
  typing.start();
  QVERIFY(journey::typeArrivingTogetherDirectly(QStringLiteral("100")));
  QCOMPARE(journey::shownText("TextField_SizeRef"), QStringLiteral("100"));
  // The room on screen follows the typed width: one composition per key,
  // none left for later.
  QVERIFY(journey::waitFor([&] { return roomOnScreen() != before; }));
  QCOMPARE(testenv::logTexts().count(composed), 3);
  // Drawing only the part of the artwork on the photo: about 100 ms for the
  // three keys on a busy machine; drawing it whole at 1 cm: 17 s.
  QVERIFY2(typing.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(typing.elapsed())));

  // Return stores the width; the field empties and the help line goes.
  QVERIFY(journey::keyDirectly(Qt::Key_Return));
  QVERIFY(journey::waitFor([] { return journey::shownText("TextField_SizeRef").isEmpty(); }));
  QVERIFY(journey::shownText("Label_ScaleHelp").isEmpty());
  QCOMPARE(journey::shownText("Popup_Rooms"), QStringLiteral("Studio"));
  QVERIFY(!QFile::exists(rooms() + QStringLiteral("/Studio*%060.jpg")));
}

void TestWallArtJourney::sliderToTheEndInInchesKeepsTheOrderButton_data() {
  QTest::addColumn<QString>("medium");
  QTest::addColumn<QString>("edge");
  // 1100 mm across: 43.07 inches, once cut up to 43.1 and refused.
  QTest::newRow("Photo Lustre, no edge") << "Photo Lustre 260g"
                                         << "None";
  // 1600 mm less two 1.5-inch edges: 59.76 inches, on the canvas grid 59.
  QTest::newRow("Canvas Satin, Mirror") << "Canvas Satin 380g"
                                        << "Mirror";
}

// The slider dragged to its end asks for the widest print; the program cuts
// it to the medium, and the order button stays enabled for that size.
void TestWallArtJourney::sliderToTheEndInInchesKeepsTheOrderButton() {
  QFETCH(QString, medium);
  QFETCH(QString, edge);
  QVERIFY(journey::toPageDirectly(2));
  QVERIFY(journey::chooseDirectly("PopupMenu_Units", QStringLiteral("Imperial")));
  QVERIFY(confirmArtwork(QStringLiteral("Grand Panorama")));
  QVERIFY(journey::chooseDirectly("PopupMenu_PVXmedia", medium));
  QVERIFY(journey::chooseDirectly("PopupMenu_PVXedge", edge));
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_PVXorder"); }));
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));

  auto* slider = journey::control<QSlider>("Slider_FrameSize");
  QVERIFY(slider);
  // To the middle, then on to the end.
  const QPoint grab = handleOf(slider);
  const QPoint middle(slider->width() / 2, grab.y());
  QVERIFY(journey::dragDirectly(slider, grab, middle, 6));
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));
  QVERIFY(journey::dragDirectly(slider, handleOf(slider), QPoint(slider->width() - 1, grab.y()), 12));
  // Whatever the checks and timers do next, the cut size stays orderable.
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));
  QVERIFY(journey::waitFor([] { return !journey::shownText("Label_calculatedPrice").isEmpty(); }));
  // Cut across the medium: wider than the artwork's own 40 inches, and its
  // height within the medium.
  const double width = journey::shownText("TextField_RLwidth").toDouble();
  const double height = journey::shownText("TextField_RLheight").toDouble();
  QVERIFY2(
      width > 40 && height > 30 && height < 60,
      qPrintable(journey::shownText("TextField_RLwidth") + " x " + journey::shownText("TextField_RLheight")));
  QVERIFY2(journey::enabled("PushButton_PVXorder"), qPrintable(journey::shownText("Label_WhyNot")));
  QVERIFY(journey::shownText("Label_WhyNot").isEmpty());
}

// A 96-megapixel room photo (a large camera's, near the program's cap) is
// imported while the person goes on clicking: a second press on Import and
// a click on the Selection tab, both made while the program reads the photo.
// The tab changes at once, the second press starts no second import, and the
// window never stands still for long. Read and stored on the window's thread
// the photo holds it for about ten seconds, five times the limits below, so
// that a faster machine still tells the two apart.
void TestWallArtJourney::importingACameraPhotoKeepsTheWindowAnswering() {
  QVERIFY(confirmArtwork(QStringLiteral("Grand Panorama")));
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));
  // Teal walls over a darker floor, with the detail of a photo.
  QTemporaryDir files;
  QImage photo(12000, 8000, QImage::Format_RGB32);
  {
    QPainter p(&photo);
    p.fillRect(0, 0, 12000, 5600, QColor(30, 150, 140));
    QLinearGradient floor(0, 5600, 12000, 8000);
    floor.setColorAt(0, QColor(90, 60, 40));
    floor.setColorAt(1, QColor(150, 110, 70));
    p.fillRect(0, 5600, 12000, 2400, floor);
    p.setPen(QColor(20, 120, 110));
    for (int x = 0; x < 12000; x += 7) p.drawLine(x, 0, x + 600, 5580);
    // A camera's grain, which is most of what a photo's file holds: a tile
    // of faint noise laid over the whole.
    QImage grain(509, 509, QImage::Format_ARGB32);
    quint32 seed = 7;
    for (int y = 0; y < grain.height(); ++y)
      for (int x = 0; x < grain.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        grain.setPixel(x, y, qRgba(255 * int(seed >> 31), 255 * int(seed >> 31), 255 * int(seed >> 31), 24));
      }
    p.drawTiledPixmap(photo.rect(), QPixmap::fromImage(grain));
  }
  const QString attic = files.filePath(QStringLiteral("Attic.jpg"));
  QVERIFY(ImageFiles::writeJpeg(photo, attic, 92).ok());
  photo = QImage();
  const QString second = files.filePath(QStringLiteral("Cellar.jpg"));
  QVERIFY(ImageFiles::writeJpeg(QImage(QSize(300, 200), QImage::Format_RGB32), second, 90).ok());
  journey::desktop().fileAnswers = {{attic}, {second}};
  auto listed = [&](const QString& room) { return w().Popup_Rooms->findText(room) >= 0; };

  // The program runs the import inside the click, so the page's change is
  // seen as it happens, with what the room list held then.
  QElapsedTimer clock;
  qint64 changedAfterMs = -1;
  bool listedAtChange = true;
  QMetaObject::Connection seen = connect(w().TabPanel1, &TabPanel::Change, this, [&] {
    changedAfterMs = clock.elapsed();
    listedAtChange = listed(QStringLiteral("Attic"));
  });
  journey::GapProbe probe;
  probe.start();
  QTabBar* tabs = w().TabPanel1->tabBar();
  clock.start();
  QVERIFY(journey::queueClick("PushButton_ImportRoom"));
  QVERIFY(journey::queueClick("PushButton_ImportRoom"));
  QVERIFY(journey::queueClick(tabs, tabs->tabRect(0).center()));
  QVERIFY(journey::waitFor([&] { return listed(QStringLiteral("Attic")); }, 180000));
  disconnect(seen);
  // The tab was taken at once, while the photo was still being read.
  QVERIFY2(changedAfterMs >= 0 && changedAfterMs < 2000, qPrintable(QString::number(changedAfterMs)));
  QVERIFY(!listedAtChange);
  QCOMPARE(w().TabPanel1->Value(), 0);
  QCOMPARE(journey::shownText("Popup_Rooms"), QStringLiteral("Attic"));
  // Back on the Wall Art page the room on screen is the new photo: its wall
  // at the top of the drawn picture.
  QVERIFY(journey::toPageDirectly(1));
  QVERIFY(journey::waitFor([&] {
    const QImage shown = w().CanvasRoom->grab().toImage();
    const QColor top = shown.pixelColor(shown.width() / 2, 4);
    return qAbs(top.red() - 30) < 20 && qAbs(top.green() - 150) < 20 && qAbs(top.blue() - 140) < 20;
  }));
  probe.stop();
  // Tens of milliseconds normally, seconds when the photo is read on the
  // window's thread: the limits sit between, clear of a fully loaded machine.
  QVERIFY2(probe.longestGapMs() < 2000, qPrintable(QStringLiteral("%1 ms").arg(probe.longestGapMs())));
  // The second press asked for no file: no second import ran.
  QCOMPARE(journey::desktop().fileAnswers.size(), size_t(1));
  QVERIFY(!listed(QStringLiteral("Cellar")));
  journey::desktop().fileAnswers.clear();
}

// A photo taken with the phone held upright: the sensor's landscape pixels
// and an EXIF orientation of 6 (turned a quarter right). Imported as a room
// it shows upright, its wall at the top and its door at the left, and the
// room's width is the upright photo's, so the print is sized against it;
// the stored room is written upright with no tag to turn it again.
void TestWallArtJourney::portraitPhonePhotoImportedUpright() {
  QVERIFY(confirmArtwork(QStringLiteral("Grand Panorama")));
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));
  const QColor wall(30, 150, 140), floor(120, 80, 50), door(200, 40, 40);
  QImage seen(1200, 1600, QImage::Format_RGB32);
  {
    QPainter p(&seen);
    p.fillRect(0, 0, 1200, 1120, wall);
    p.fillRect(0, 1120, 1200, 480, floor);
    p.fillRect(0, 0, 120, 1600, door);
  }
  // What the sensor stored: the upright picture turned a quarter left.
  const QImage stored = seen.transformed(QTransform().rotate(-90));
  QCOMPARE(stored.size(), QSize(1600, 1200));
  camerajpeg::Exif exif;
  exif.orientation = 6;
  QTemporaryDir files;
  const QString phone = files.filePath(QStringLiteral("Phone.jpg"));
  {
    QFile f(phone);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(camerajpeg::withExifPreview(camerajpeg::encode(stored, 92), camerajpeg::preview(stored),
                                                exif)) > 0);
  }
  journey::desktop().fileAnswers = {{phone}};
  QVERIFY(journey::queueClick("PushButton_ImportRoom"));
  QVERIFY(
      journey::waitFor([&] { return journey::shownText("Popup_Rooms") == QLatin1String("Phone"); }, 60000));
  QVERIFY(journey::toPageDirectly(1));
  QCOMPARE(w().RoomPic.size(), QSize(1200, 1600));
  auto near = [](const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) < 25 && qAbs(a.green() - b.green()) < 25 && qAbs(a.blue() - b.blue()) < 25;
  };
  // On screen: the room fitted into the canvas at its upright proportions,
  // its wall over its floor and the door at its left.
  auto uprightOnScreen = [&] {
    const QImage shown = roomOnScreen();
    const int bottom = shown.height() - 3;
    const QColor background = shown.pixelColor(0, bottom);
    int left = -1, right = -1;
    for (int x = 0; x < shown.width(); ++x)
      if (!near(shown.pixelColor(x, bottom), background)) {
        if (left < 0) left = x;
        right = x;
      }
    const int wide = right - left + 1;
    if (left < 0 || qAbs(wide * 1600 - shown.height() * 1200) > 4 * 1600) return false;
    const int nearRight = right - wide * 3 / 100;
    return near(shown.pixelColor(nearRight, shown.height() * 3 / 100), wall) &&
           near(shown.pixelColor(nearRight, bottom), floor) &&
           near(shown.pixelColor(left + wide * 3 / 100, bottom), door);
  };
  QVERIFY(journey::waitFor(uprightOnScreen));
  // The stored room: upright, and nothing in it to turn it once more.
  const QString room = w().Popup_Rooms->RowTag(w().Popup_Rooms->SelectedRowIndex()).toString();
  QFile file(room);
  QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(room));
  QVERIFY(!file.readAll().contains(QByteArray("Exif\0\0", 6)));
  QCOMPARE(ImageFiles::readHeader(room).size, QSize(1200, 1600));
  journey::desktop().fileAnswers.clear();
}

TESSIVO_TEST_MAIN(TestWallArtJourney, App)
#include "tst_wallart.moc"
