#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// The Wall Art page's size and room controls as a person uses them: the
// size slider clicked on its track and held, the width field left by a click
// on a button, the room-delete question answered with keys and the close
// button.
class TestSizeAndRoomsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void oneTrackClickIsOneStep();
  void heldTrackPressRepeatsUntilReleased();
  void hugeTypedWidthsAreCut();
  void clickLeavingTheWidthFieldPressesTheButton_data();
  void clickLeavingTheWidthFieldPressesTheButton();
  void roomDeleteQuestion_data();
  void roomDeleteQuestion();
  void roomDeleteRefusedInLinkedFolder();
  void orderNotesAnsweredByKeys_data();
  void orderNotesAnsweredByKeys();

 private:
  QSlider* slider() { return journey::control<QSlider>("Slider_FrameSize"); }
  // The slider at `value`, by typing it into the width field and leaving it
  // with Tab, as a person would start from a known size.
  bool typeWidth(const QString& width);
  // A point on the slider's track towards its right end, past the thumb.
  QPoint trackRightEnd() { return QPoint(slider()->width() - 3, slider()->height() / 2); }
  // The size and the price have stopped changing.
  bool settled();
  int rooms() const { return journey::window().Popup_Rooms->RowCount(); }

  FakeService m_fake;
};

void TestSizeAndRoomsJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor([] { return journey::window().piDogSimpleList->Count() > 0; }));
  QVERIFY(journey::listSettled());
  const auto card = journey::cardInView(0);
  QVERIFY(card);
  QVERIFY(journey::clickDirectly(journey::window().piDogSimpleList, *card));
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_confirmPVXselection"); }));
  QVERIFY(journey::clickDirectly("PushButton_confirmPVXselection"));
  QVERIFY(journey::waitFor([] { return journey::shown("Slider_FrameSize"); }));
  QVERIFY(settled());
}

void TestSizeAndRoomsJourney::cleanupTestCase() {
  m_fake.stop();
}

bool TestSizeAndRoomsJourney::settled() {
  // The size checks and the price follow by timers; once the price is shown
  // nothing more moves.
  return journey::waitFor([] {
    const QString price = journey::shownText("Label_calculatedPrice");
    return !price.isEmpty() && price != Strings::text(QStringLiteral("Strings.PleaseWait")) &&
           !journey::window().Timer_FixPVX->isActive() && !journey::window().Timer_Pricing->isActive();
  });
}

bool TestSizeAndRoomsJourney::typeWidth(const QString& width) {
  return journey::clickDirectly("TextField_RLwidth") &&
         journey::keyDirectly(Qt::Key_A, Qt::ControlModifier) && journey::typeDirectly(width) &&
         journey::keyDirectly(Qt::Key_Tab) && settled();
}

void TestSizeAndRoomsJourney::oneTrackClickIsOneStep() {
  QVERIFY(typeWidth(QStringLiteral("40")));
  QCOMPARE(slider()->value(), 40);
  // Queued together, as a quick click reaches a busy window: the release is
  // waiting while the press moves the slider and its handler runs.
  QVERIFY(journey::clickArrivingTogetherDirectly(slider(), trackRightEnd()));
  // A lost release would leave the step repeating.
  QVERIFY(journey::sliderAtRest(slider()));
  QCOMPARE(slider()->value(), 60);
  QVERIFY(settled());
  QCOMPARE(journey::shownText("TextField_RLwidth"), QStringLiteral("60.0"));

  // A plain click the same.
  QVERIFY(journey::clickDirectly(slider(), trackRightEnd()));
  QVERIFY(journey::sliderAtRest(slider()));
  QCOMPARE(slider()->value(), 80);
  QVERIFY(settled());
  QCOMPARE(journey::shownText("TextField_RLwidth"), QStringLiteral("80.0"));
}

void TestSizeAndRoomsJourney::heldTrackPressRepeatsUntilReleased() {
  QVERIFY(typeWidth(QStringLiteral("30")));
  QCOMPARE(slider()->value(), 30);
  QVERIFY(journey::pressDirectly(slider(), trackRightEnd()));
  QVERIFY(journey::waitFor([&] { return slider()->value() >= 90; }, 5000));
  QVERIFY(journey::releaseDirectly(slider(), trackRightEnd()));
  const int atRelease = slider()->value();
  QVERIFY(atRelease < 400);
  QVERIFY(journey::sliderAtRest(slider()));
  QCOMPARE(slider()->value(), atRelease);
  QVERIFY(settled());
  QCOMPARE(journey::shownText("TextField_RLwidth"), QString::number(atRelease) + QStringLiteral(".0"));
}

// Widths far beyond any print, typed while the slider stands at its end: each
// is cut to the print's limits before the room, the checks or the price take
// it, so the size shown is orderable and no price is asked for more.
void TestSizeAndRoomsJourney::hugeTypedWidthsAreCut() {
  QVERIFY(typeWidth(QStringLiteral("400")));
  QCOMPARE(slider()->value(), 400);
  const QString price = QStringLiteral("/pvx/images/price");
  const qsizetype pricedBefore = m_fake.requests(price).size();
  for (const char* typed : {"123456789012", "1e21"}) {
    QVERIFY(typeWidth(QString::fromLatin1(typed)));
    QCOMPARE(slider()->value(), 400);
    const double width = journey::shownText("TextField_RLwidth").toDouble();
    const double height = journey::shownText("TextField_RLheight").toDouble();
    QVERIFY2(width > 0 && width <= 10000 && height > 0 && height <= 10000,
             qPrintable(journey::shownText("TextField_RLwidth") + " x " +
                        journey::shownText("TextField_RLheight")));
    const QString why = journey::shownText("Label_WhyNot");
    QVERIFY2(why != Strings::text(QStringLiteral("Strings.TooWide")) &&
                 why != Strings::text(QStringLiteral("Strings.TooTall")),
             qPrintable(why));
  }
  // The side the limit holds within the largest print size (400 cm), the
  // other by the artwork's proportions.
  const QSize art = journey::window().PreviewImage.size();
  const double aspect = double(std::max(art.width(), art.height())) / std::min(art.width(), art.height());
  const auto asked = m_fake.requests(price);
  QVERIFY(asked.size() > pricedBefore);
  for (qsizetype i = pricedBefore; i < asked.size(); ++i) {
    const auto body = asked[i].json();
    const double w = body["FrameWidth"].get<double>(), h = body["FrameHeight"].get<double>();
    QVERIFY2(std::min(w, h) <= 4000.0 && std::max(w, h) <= 4000.0 * aspect + 1.0,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(w).arg(h)));
  }
}

void TestSizeAndRoomsJourney::clickLeavingTheWidthFieldPressesTheButton_data() {
  QTest::addColumn<QString>("button");
  QTest::newRow("Adjust") << "PushButton_ScaleRoom";
  QTest::newRow("Import") << "PushButton_ImportRoom";
  QTest::newRow("Delete") << "PushButton_deleteRoom";
  QTest::newRow("Place order") << "PushButton_PVXorder";
}

void TestSizeAndRoomsJourney::clickLeavingTheWidthFieldPressesTheButton() {
  QFETCH(QString, button);
  QVERIFY(typeWidth(QStringLiteral("50")));
  journey::ModalAnswers boxes;
  journey::desktop().fileAnswers.clear();
  journey::desktop().fileAnswers.push_back({});  // the import is cancelled in its file dialog
  if (button == QLatin1String("PushButton_deleteRoom")) boxes.escape();
  if (button == QLatin1String("PushButton_PVXorder")) {
    boxes.escape();  // the notes: no order after all
    boxes.enter();   // why none was placed
  }
  const int roomsBefore = rooms();
  const QString roomBefore = journey::shownText("Popup_Rooms");

  QVERIFY(journey::clickDirectly("TextField_RLwidth"));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("70")));
  QVERIFY(journey::enabled(button));
  QVERIFY(journey::clickArrivingTogetherDirectly(button));
  // Leaving the field took the new width.
  QVERIFY(journey::waitFor([&] { return slider()->value() == 70; }));

  // And the button was pressed.
  if (button == QLatin1String("PushButton_ScaleRoom")) {
    QVERIFY(journey::waitFor([] {
      return journey::shownText("Label_ScaleHelp") == Strings::text(QStringLiteral("Strings.ChooseFirst"));
    }));
    // Out of the adjusting again: a click on the room picture is a drag again.
    QVERIFY(journey::keyDirectly(Qt::Key_Escape));
  } else if (button == QLatin1String("PushButton_ImportRoom")) {
    QVERIFY(journey::waitFor([] { return journey::desktop().fileAnswers.empty(); }));
  } else if (button == QLatin1String("PushButton_PVXorder")) {
    QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts.at(1), Strings::text(QStringLiteral("Strings.ErrorOrder")));
  } else {
    QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.first().startsWith(Strings::text(QStringLiteral("Strings.AreYouSure"))));
  }
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(boxes.leftOpen.isEmpty());
  QCOMPARE(rooms(), roomsBefore);
  QCOMPARE(journey::shownText("Popup_Rooms"), roomBefore);
  QVERIFY(settled());
}

void TestSizeAndRoomsJourney::roomDeleteQuestion_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("deleted");
  QTest::newRow("Escape cancels") << "escape" << false;
  QTest::newRow("close button cancels") << "close" << false;
  QTest::newRow("Cancel") << "Cancel" << false;
  QTest::newRow("Return deletes") << "return" << true;
}

void TestSizeAndRoomsJourney::roomDeleteQuestion() {
  QFETCH(QString, answer);
  QFETCH(bool, deleted);
  const int roomsBefore = rooms();
  QVERIFY(roomsBefore > 1);
  const QString room = journey::shownText("Popup_Rooms");
  QVERIFY(!room.isEmpty());

  journey::ModalAnswers boxes;
  boxes.queue(answer);
  QVERIFY(journey::clickDirectly("PushButton_deleteRoom"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QCOMPARE(boxes.texts, QStringList{Strings::text(QStringLiteral("Strings.AreYouSure")) + room});
  QCOMPARE(boxes.buttons, QList<QStringList>{(QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")})});
  QVERIFY2(boxes.leftOpen.isEmpty(), qPrintable(boxes.leftOpen.join('|')));
  QVERIFY(boxes.unexpected.isEmpty());

  QVERIFY(journey::waitFor([&] { return rooms() == roomsBefore - (deleted ? 1 : 0); }));
  QCOMPARE(servicewindow::rows(journey::window().Popup_Rooms).contains(room), !deleted);
  QVERIFY(settled());
}

// The Rooms folder replaced by a link to a folder elsewhere holding files of
// the same names: Delete, answered with Return should a question come,
// removes nothing there.
void TestSizeAndRoomsJourney::roomDeleteRefusedInLinkedFolder() {
  const QString room = journey::shownText("Popup_Rooms");
  QVERIFY(!room.isEmpty());
  const QString rooms = Folders::PVXapp() + QStringLiteral("/Rooms");
  const QString kept = rooms + QStringLiteral(".kept");
  QTemporaryDir elsewhere;
  for (const QString& name : QDir(rooms).entryList(QDir::Files))
    QVERIFY(QFile::copy(rooms + "/" + name, elsewhere.path() + "/" + name));
  const QString chosen = QFileInfo(journey::window().Popup_Rooms->SelectedRowTag().toString()).fileName();
  const QString outside = elsewhere.path() + "/" + chosen;
  QVERIFY(QFile::exists(outside));
  QVERIFY(QDir().rename(rooms, kept));
  QVERIFY(QFile::link(elsewhere.path(), rooms));
  auto restore = qScopeGuard([&] {
    QFile::remove(rooms);
    QDir().rename(kept, rooms);
  });

  testenv::clearLog();
  journey::ModalAnswers boxes;
  boxes.enter();
  QVERIFY(journey::clickDirectly("PushButton_deleteRoom"));
  QVERIFY(journey::waitFor([] {
    return testenv::logTexts().join('\n').contains(
        QStringLiteral("PVXError: not deleting a room outside the Rooms folder"));
  }));
  QVERIFY(QFile::exists(outside));
  QVERIFY(boxes.texts.isEmpty());
  QVERIFY(boxes.unexpected.isEmpty());
  QCOMPARE(journey::shownText("Popup_Rooms"), room);
}

void TestSizeAndRoomsJourney::orderNotesAnsweredByKeys_data() {
  QTest::addColumn<QString>("answer");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close button") << "close";
  QTest::newRow("Return orders") << "return";
}

void TestSizeAndRoomsJourney::orderNotesAnsweredByKeys() {
  QFETCH(QString, answer);
  QVERIFY(settled());
  QVERIFY(journey::enabled("PushButton_PVXorder"));
  m_fake.clearRequests();
  const bool order = answer == QLatin1String("return");
  journey::ModalAnswers boxes;
  boxes.queue(answer);
  boxes.enter();  // whether an order was placed
  QVERIFY(journey::clickDirectly("PushButton_PVXorder"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QCOMPARE(boxes.texts.size(), 2);
  QCOMPARE(boxes.texts.at(1), Strings::text(order ? QStringLiteral("Strings.PVXorderPlaced")
                                                  : QStringLiteral("Strings.ErrorOrder")));
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(boxes.leftOpen.isEmpty());
  QCOMPARE(m_fake.requests("/pvx/jobs/submit").size(), order ? 1 : 0);
  QVERIFY(journey::enabled("PushButton_PVXorder"));
}

TESSIVO_TEST_MAIN(TestSizeAndRoomsJourney, App)
#include "tst_size_and_rooms.moc"
