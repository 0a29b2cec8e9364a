/*
 * Drives the real window against a fake service and checks both sides: what the controls show and
 * which requests arrived. Starting the program leaves it on one page with the media list filled,
 * and the tests work on from there in the same window. They share that window, the service's
 * record of requests and a temporary folder for pictures, so the record is cleared just before an
 * action whose requests are counted. In the upload tests a timer watches from the event loop while
 * the upload runs, and the answers to dialogs are queued before the click that needs them.
 */
#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// The publisher's side of the Preferences page as a person uses it: a new
// print medium typed in and added, changed and updated, then removed; an
// artwork uploaded with its progress shown.
class TestPublisherJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void mediumAddUpdateRemove();
  void uploadShowsProgress();
  void windowPaintsWhileTheServicePreparesTheUpload();

 private:
  W_Main& w() { return journey::window(); }
  QStringList media() const;

  FakeService m_fake;
  QTemporaryDir m_dir;
};

void TestPublisherJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  QVERIFY(journey::start(m_fake));
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("PopupMenu_MediaPricing"); }));
  // The list can be visible before its rows are in, hence a second wait. The medium test takes the
  // last row of this list, and last() must not be called on an empty one.
  QVERIFY(journey::waitFor([this] { return media().size() >= 2; }));
}

void TestPublisherJourney::cleanupTestCase() {
  m_fake.stop();
}

QStringList TestPublisherJourney::media() const {
  return servicewindow::rows(journey::window().PopupMenu_MediaPricing);
}

void TestPublisherJourney::mediumAddUpdateRemove() {
  // Used twice: its last row opens the form for a new medium, and the whole list, order included,
  // must be back after the removal.
  const QStringList before = media();
  journey::ModalAnswers boxes;

  // Added: the last row opens the new-medium form.
  QVERIFY(journey::chooseDirectly("PopupMenu_MediaPricing", before.last()));
  QVERIFY(journey::enabled("PushButton_AddNewMedia"));
  QVERIFY(!journey::enabled("PushButton_RemoveMedia"));
  QVERIFY(journey::retypeDirectly("TextField_MediaID", QStringLiteral("Baryta 315g")));
  QVERIFY(journey::retypeDirectly("TextField_MediaCostValues", QStringLiteral("0.0004")));
  QVERIFY(journey::retypeDirectly("TextField_MediaFactor", QStringLiteral("1.2")));
  QVERIFY(journey::chooseDirectly("PopupMenu_MediaCostUnit", QStringLiteral("Square mm")));
  // Cleared before the click, so that the count of one below covers this click alone.
  m_fake.clearRequests();
  QVERIFY(journey::clickDirectly("PushButton_AddNewMedia"));
  QVERIFY(journey::waitFor([this] { return media().contains(QStringLiteral("Baryta 315g")); }));
  const auto added = m_fake.requests("/core/publisher/medias/add");
  QCOMPARE(added.size(), 1);
  QCOMPARE(added.first().json()["MediaName"].get<std::string>(), std::string("Baryta 315g"));
  QCOMPARE(added.first().json()["MediaFactor"].get<std::string>(), std::string("1.2"));

  // Updated: chosen, a new factor typed, Update.
  QVERIFY(journey::chooseDirectly("PopupMenu_MediaPricing", QStringLiteral("Baryta 315g")));
  // Typed as 0.0004 and shown without its leading zero.
  QCOMPARE(journey::shownText("TextField_MediaCostValues"), QStringLiteral(".0004"));
  // The field that took the name of the new medium shows the id of a chosen one. It is kept here
  // because the update and the removal must both send it.
  const QString id = journey::shownText("TextField_MediaID");
  QVERIFY(!id.isEmpty());
  QVERIFY(journey::enabled("PushButton_updateMedia"));
  QVERIFY(journey::retypeDirectly("TextField_MediaFactor", QStringLiteral("1.75")));
  m_fake.clearRequests();
  QVERIFY(journey::clickDirectly("PushButton_updateMedia"));
  // The name in the list is the same before and after an update, so the wait is for the request
  // and not for a row.
  QVERIFY(journey::waitFor([this] { return !m_fake.requests("/core/publisher/medias/update").isEmpty(); }));
  const auto updated = m_fake.requests("/core/publisher/medias/update");
  QCOMPARE(updated.size(), 1);
  QCOMPARE(updated.first().json()["MediaID"].get<std::string>(), id.toStdString());
  // A number here, where the add sent the factor as a string. get does not turn one into the
  // other, so the kind of value is checked too.
  QCOMPARE(updated.first().json()["MediaFactor"].get<double>(), 1.75);
  QVERIFY(journey::waitFor([] { return journey::enabled("PopupMenu_MediaPricing"); }));
  // Choosing the row again fills the form anew, so the factor read next is not just the text typed
  // above. startsWith lets digits follow, as in 1.750.
  QVERIFY(journey::chooseDirectly("PopupMenu_MediaPricing", QStringLiteral("Baryta 315g")));
  QVERIFY(journey::shownText("TextField_MediaFactor").startsWith(QStringLiteral("1.75")));

  // Removed: chosen, Remove; the list is as it was.
  m_fake.clearRequests();
  QVERIFY(journey::enabled("PushButton_RemoveMedia"));
  QVERIFY(journey::clickDirectly("PushButton_RemoveMedia"));
  QVERIFY(journey::waitFor([&] { return media() == before; }));
  const auto removed = m_fake.requests("/core/publisher/medias/remove");
  QCOMPARE(removed.size(), 1);
  QCOMPARE(removed.first().json()["MediaID"].get<std::string>(), id.toStdString());
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

void TestPublisherJourney::uploadShowsProgress() {
  // A picture large enough that its transfer takes several passes.
  QImage picture(2400, 1600, QImage::Format_RGB32);
  // Neighbouring pixels differ, which JPEG compresses badly, so the file stays large; a plain fill
  // would shrink to very little. Pixel (100, 50), for example, gets red 700 % 256 = 188, green 650
  // % 256 = 138 and blue 100 ^ 50 = 86.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
  const QString file = m_dir.filePath(QStringLiteral("dunes.jpg"));
  QVERIFY(ImageFiles::writeJpeg(picture, file).ok());

  QVERIFY(journey::fillManualUpload(QStringLiteral("Dunes"), QStringLiteral("sand, sea")));
  QVERIFY(journey::retypeDirectly("TextField_CostValueArtist", QStringLiteral("12.5")));
  QVERIFY(journey::chooseDirectly("PopupMenu_CostUnitArtist", QStringLiteral("Square Meter")));
  QVERIFY(journey::enabled("PushButton_upload"));

  // What the person sees while it runs: the bar, its value, the button off.
  auto* bar = qobject_cast<QProgressBar*>(journey::control("ProgressBar_Upload"));
  // Null if the control is missing or is no progress bar; the timer's lambda uses the pointer
  // unchecked.
  QVERIFY(bar);
  QList<int> seen;
  bool buttonOffWhileRunning = true;
  // Declared after the variables its lambda captures by reference: when a QVERIFY returns early,
  // the timer is destroyed before they are.
  QTimer watch;
  watch.setInterval(1);
  connect(&watch, &QTimer::timeout, this, [&] {
    // Samples count only while the bar is visible, since the button is rightly enabled before the
    // upload and after it.
    if (!bar->isVisible()) return;
    // Repeats are dropped: a bar read as 5, 5, 9 is kept as 5, 9.
    if (seen.isEmpty() || seen.last() != bar->value()) seen << bar->value();
    if (journey::enabled("PushButton_upload")) buttonOffWhileRunning = false;
  });
  watch.start();

  journey::ModalAnswers boxes;
  boxes.enter();  // what the upload says at its end
  journey::desktop().fileAnswers.push_back({file});
  m_fake.clearRequests();
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  // The closing box must have been answered and be gone. The button and the bar are awaited
  // separately, with the watch still running until the bar is hidden.
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 30000));
  QVERIFY(journey::waitFor([&] { return journey::enabled("PushButton_upload") && !bar->isVisible(); }));
  watch.stop();

  QCOMPARE(m_fake.requests("/core/vault/upload").size(), 1);
  const auto request = m_fake.requests("/core/vault/upload").first().json();
  QVERIFY(QString::fromStdString(request.dump()).contains(QStringLiteral("Dunes")));
  // Two different values prove that the bar moved while it was visible. As neighbours in the list
  // differ, sorted means strictly rising, and the last sample must be the bar's maximum.
  QVERIFY2(seen.size() >= 2, qPrintable(QString::number(seen.size())));
  QVERIFY(std::is_sorted(seen.begin(), seen.end()));
  QCOMPARE(seen.last(), bar->maximum());
  QVERIFY(buttonOffWhileRunning);
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QCOMPARE(boxes.texts.size(), 1);
}

void TestPublisherJourney::windowPaintsWhileTheServicePreparesTheUpload() {
  QImage picture(640, 427, QImage::Format_RGB32);
  picture.fill(qRgb(40, 90, 160));
  const QString file = m_dir.filePath(QStringLiteral("harbour.jpg"));
  QVERIFY(ImageFiles::writeJpeg(picture, file).ok());

  // No keywords: no translations, whose waits are the window's by design.
  QVERIFY(journey::fillManualUpload(QStringLiteral("Harbour"), QString()));
  // The upload test before this one typed keywords into the same form; any left over would bring
  // the translations back.
  QVERIFY(journey::shownText("TextArea_TagsManual").isEmpty());
  QVERIFY(journey::retypeDirectly("TextField_CostValueArtist", QStringLiteral("12.5")));
  QVERIFY(journey::enabled("PushButton_upload"));

  // The service holds its answer until the window has run its event loop a
  // good many times meanwhile; a window that waited without running it
  // would hold the answer until its own time-out.
  const QString path = QStringLiteral("/core/vault/upload");
  m_fake.setFault(path, fakeservice::Fault::hold().onlyFor(1));
  int turnsWhileHeld = 0;
  bool released = false;
  QTimer turns;
  turns.setInterval(5);
  // The timer fires only when the window's thread runs its event loop, so the answer is released
  // only if the window stays alive. Turns count once a request is held: at 5 ms each, the
  // twentieth comes after about 100 ms and releases it, and later turns return at once.
  QObject::connect(&turns, &QTimer::timeout, [&] {
    if (released || m_fake.held(path) == 0) return;
    if (++turnsWhileHeld == 20) {
      released = true;
      m_fake.release(path);
    }
  });
  journey::ModalAnswers boxes;
  boxes.enter();
  journey::desktop().fileAnswers.push_back({file});
  m_fake.clearRequests();
  turns.start();
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 30000));
  turns.stop();
  m_fake.clearFaults();

  // If the loop stalled, the message tells how many of the twenty turns were reached.
  QVERIFY2(released, qPrintable(QStringLiteral("%1 turns while the answer was held").arg(turnsWhileHeld)));
  QCOMPARE(m_fake.requests(path).size(), 1);
  QVERIFY(QString::fromStdString(m_fake.requests(path).first().json().dump()).contains("Harbour"));
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
TESSIVO_TEST_MAIN(TestPublisherJourney, App)
#include "tst_publisher.moc"
