#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/App.h"
#include "app/Strings.h"
#include "editing/window/EditDialog.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using Strings::text;

// What a person does while the window waits for the service changes nothing
// of the work that waits: an order, an artwork's details, a removal, an
// upload and a metadata read all finish as they started. Each journey gives
// its input while the fake holds the answer.
namespace {

// A JPEG whose EXIF names the artist; `comments` comment segments of 60 kB
// ahead of it make the metadata module work a while to read it.
QByteArray jpegWithArtist(const QByteArray& artist, int comments) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray jpeg = ImageFiles::encodeJpeg(picture, 90);
  const QByteArray value = artist + '\0';
  QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x3b\x01\x02\0", 20);
  exif += char(value.size() & 0xff);
  exif += QByteArray("\0\0\0\x1a\0\0\0\0\0\0\0", 11);
  exif += value;
  QByteArray segments("\xff\xe1", 2);
  segments += char((exif.size() + 2) >> 8);
  segments += char((exif.size() + 2) & 0xff);
  segments += exif;
  const QByteArray comment(60000, 'c');
  for (int i = 0; i < comments; ++i) {
    segments += QByteArray("\xff\xfe", 2);
    segments += char((comment.size() + 2) >> 8);
    segments += char((comment.size() + 2) & 0xff);
    segments += comment;
  }
  jpeg.insert(2, segments);
  return jpeg;
}

}  // namespace

class TestInputDuringWorkJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void wallArtOffersNoOrderOfAZeroSize();
  void orderMadeWhileTheWindowChangesDescribesTheJobSent();
  void editFetchReplacedByAnotherCardOpensNothing();
  void deleteTwiceDuringTheRemovalsSearchRemovesOnce();
  void doubleClickOnRemoveRemovesOneMedium();
  void uploadFormChangedDuringAManualUpload_data();
  void uploadFormChangedDuringAManualUpload();
  void checkPressedDuringARead();
  void loginDuringABatchImportLeavesNoUploadWithoutCategory();
  void checkPressedDuringAnUploadReadsNothing();

 private:
  W_Main& w() { return journey::window(); }
  // Searches, chooses the card of the artwork "publisher_image" and confirms it.
  bool confirmArtwork(const QString& key);
  // The Wall Art checks and the price have run and rest.
  bool wallArtSettled();
  // The size shown is a print: both sides above 0.
  static bool sizeShownIsAPrint();
  // Starts the upload made ready, with the steps given meanwhile; true once
  // the steps, the boxes and the upload are over.
  static bool uploadWith(journey::DueSteps& during, const journey::ModalAnswers& answers);

  FakeService m_fake;
  QTemporaryDir m_dir;
};

void TestInputDuringWorkJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  // An artwork of its own for the removal, so the others stay for the rest.
  m_fake.addArtwork("1", "9100", "Spare Study", 3000, 2000, 300);
  QVERIFY(journey::start(m_fake));
}

void TestInputDuringWorkJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestInputDuringWorkJourney::init() {
  m_fake.clearFaults();
  m_fake.clearRequests();
}

bool TestInputDuringWorkJourney::confirmArtwork(const QString& key) {
  if (!journey::toPageDirectly(0) || !journey::searchAndChooseCard(key)) return false;
  if (!journey::waitFor([] { return journey::enabled("PushButton_confirmPVXselection"); })) return false;
  return journey::clickDirectly("PushButton_confirmPVXselection") &&
         journey::waitFor([&] { return w().TabPanel1->Value() == 1 && journey::shown("CanvasRoom"); });
}

bool TestInputDuringWorkJourney::wallArtSettled() {
  return journey::waitFor([&] {
    return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive() &&
           !journey::shownText("Label_calculatedPrice").isEmpty();
  });
}

bool TestInputDuringWorkJourney::sizeShownIsAPrint() {
  return journey::shownText("TextField_RLwidth").toDouble() > 0 &&
         journey::shownText("TextField_RLheight").toDouble() > 0;
}

bool TestInputDuringWorkJourney::uploadWith(journey::DueSteps& during, const journey::ModalAnswers& answers) {
  return journey::clickDirectly("PushButton_upload") &&
         journey::waitFor(
             [&] { return during.pending() == 0 && answers.allUsed() && !QApplication::activeModalWidget(); },
             30000) &&
         journey::waitFor([] { return !journey::shown("ProgressBar_Upload"); });
}

// A card chosen after another was sized, then the Wall Art tab: the width
// comes from the slider and the height follows. Whatever the medium, the
// order button is never on while a side shows 0.
void TestInputDuringWorkJourney::wallArtOffersNoOrderOfAZeroSize() {
  QVERIFY(confirmArtwork(QStringLiteral("1_1002")));
  QVERIFY(wallArtSettled());
  QVERIFY(sizeShownIsAPrint());
  QVERIFY(journey::toPageDirectly(0));
  QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_1001")));  // 6000 x 4000
  QVERIFY(journey::toPageDirectly(1));
  for (const QString& medium : {QStringLiteral("Fine Art Paper 310g"), QStringLiteral("Canvas Satin 380g")}) {
    QVERIFY(journey::chooseDirectly("PopupMenu_PVXmedia", medium));
    QVERIFY(wallArtSettled());
    const QString shown = journey::shownText("TextField_RLwidth") + QStringLiteral(" x ") +
                          journey::shownText("TextField_RLheight");
    QVERIFY2(sizeShownIsAPrint(), qPrintable(medium + ": " + shown));
  }
}

// Ordered: Harbour at Dawn on Fine Art Paper, no proof. While the service
// holds the answer the person ticks Proof, chooses canvas and another card:
// the certificate and the closing box are the order's, and the Wall Art
// page offers no order of a size it does not show.
void TestInputDuringWorkJourney::orderMadeWhileTheWindowChangesDescribesTheJobSent() {
  QVERIFY(confirmArtwork(QStringLiteral("1_1001")));
  QVERIFY(journey::chooseDirectly("PopupMenu_PVXmedia", QStringLiteral("Fine Art Paper 310g")));
  QVERIFY(wallArtSettled());
  auto* proof = journey::control<CheckBox>("CheckBox_Proof");
  QVERIFY(proof);
  QVERIFY(!proof->isChecked());
  QVERIFY2(journey::enabled("PushButton_PVXorder"), qPrintable(journey::shownText("Label_WhyNot")));

  const QString path = QStringLiteral("/pvx/jobs/submit");
  m_fake.setFault(path, fakeservice::Fault::hold());
  // Given in turn while the handler waits.
  journey::DueSteps during;
  bool canvasChosen = false, onSelection = false;
  during.whenDue([&] { return m_fake.held(path) == 1; }, [&] { QVERIFY(journey::clickDirectly(proof)); });
  during.whenDue(
      [&] { return proof->isChecked(); },
      [&] {
        QVERIFY(journey::chooseDirectly("PopupMenu_PVXmedia", QStringLiteral("Canvas Satin 380g")));
        canvasChosen = true;
      });
  during.whenDue([&] { return canvasChosen; },
                 [&] {
                   QVERIFY(journey::toPageDirectly(0));
                   onSelection = true;
                 });
  during.whenDue([&] { return onSelection && journey::shown("piDogSimpleList"); },
                 [&] {
                   int card = -1;
                   for (int i = 0; i < w().piDogSimpleList->Count() && card < 0; ++i)
                     if (w().piDogSimpleList->Item(i)->Label().startsWith(QStringLiteral("ID:1_1002 ")))
                       card = i;
                   const auto at = journey::cardInView(card);
                   QVERIFY(at);
                   QVERIFY(journey::clickDirectly(w().piDogSimpleList, *at));
                 });
  during.whenDue([] { return journey::shownText("Label_SelectedPVX").startsWith(QStringLiteral("1_1002 ")); },
                 [&] { m_fake.release(path); });

  journey::ModalAnswers answers;
  answers.act([](QWidget* dialog) {
    journey::clickDirectly(dialog->findChild<QWidget*>(QStringLiteral("PushButton_OK")));
  });
  answers.enter();  // the closing box
  testenv::clearLog();
  journey::desktop().opened.clear();
  QVERIFY(journey::clickDirectly("PushButton_PVXorder"));
  QVERIFY(journey::waitFor([&] { return answers.allUsed() && !QApplication::activeModalWidget(); }, 30000));
  QVERIFY2(during.pending() == 0, qPrintable(QStringLiteral("%1 steps not given").arg(during.pending())));
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));

  // The job sent: Harbour at Dawn on paper, no proof.
  const auto jobs = m_fake.requests(path);
  QCOMPARE(jobs.size(), 1);
  const auto job = jobs[0].json();
  QCOMPARE(job["ImageID"].get<std::string>(), std::string("1001"));
  QCOMPARE(job["ProfileName"].get<std::string>(), std::string("FAP310_Epson9900"));
  QCOMPARE(job["Proof"].get<bool>(), false);
  // The box and the certificate say so.
  QCOMPARE(answers.texts.size(), 2);
  QCOMPARE(answers.texts[1], text(QStringLiteral("Strings.PVXorderPlaced")));
  QCOMPARE(journey::desktop().opened.size(), 1);
  const QString certificate = QFileInfo(journey::desktop().opened[0]).fileName();
  QVERIFY2(certificate.startsWith(QStringLiteral("Tessivo_Print1_1001_")), qPrintable(certificate));
  const QStringList log = testenv::logTexts();
  QVERIFY2(log.contains(QStringLiteral("pvx title:Harbour at Dawn")), qPrintable(log.join('\n')));
  QVERIFY(log.contains(QStringLiteral("pvx artist:Mara Lindqvist")));

  // Back on Wall Art: the chosen card's size, or no order.
  QVERIFY(journey::toPageDirectly(1));
  QVERIFY(journey::waitFor([&] { return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive(); }));
  const QString shown = journey::shownText("TextField_RLwidth") + QStringLiteral(" x ") +
                        journey::shownText("TextField_RLheight");
  QVERIFY2(sizeShownIsAPrint() || !journey::enabled("PushButton_PVXorder"), qPrintable(shown));
  QVERIFY(journey::clickDirectly(proof));
  QVERIFY(journey::waitFor([&] { return !proof->isChecked(); }));
}

// A favourites card's Edit fetches its details; another card chosen while
// the service holds them: no dialog opens, the new card stays chosen.
void TestInputDuringWorkJourney::editFetchReplacedByAnotherCardOpensNothing() {
  QVERIFY(journey::toPageDirectly(0));
  for (const QString& key : {QStringLiteral("1_1002"), QStringLiteral("1_1001")}) {
    QVERIFY(journey::searchAndChooseCard(key));
    if (journey::enabled("PushButton_AddFav")) QVERIFY(journey::clickDirectly("PushButton_AddFav"));
  }
  QVERIFY(journey::clickDirectly("PushButton_ShowFavs"));
  QVERIFY(journey::waitFor([&] { return w().piDogSimpleList->Count() >= 2; }));
  QVERIFY(journey::listSettled());
  const auto cardOf = [&](const QString& key) {
    for (int i = 0; i < w().piDogSimpleList->Count(); ++i)
      if (w().piDogSimpleList->Item(i)->Label() == QStringLiteral("ID:") + key) return i;
    return -1;
  };
  const auto first = journey::cardInView(cardOf(QStringLiteral("1_1001")));
  QVERIFY(first);
  QVERIFY(journey::clickDirectly(w().piDogSimpleList, *first));
  QVERIFY(journey::waitFor([] { return journey::shownText("Label_SelectedPVX").startsWith("1_1001"); }));
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_Edit"); }));

  const QString path = QStringLiteral("/pvx/images");
  m_fake.setFault(path, fakeservice::Fault::hold());
  journey::DueSteps during;
  during.whenDue([&] { return m_fake.held(path) == 1; },
                 [&] {
                   const auto second = journey::cardInView(cardOf(QStringLiteral("1_1002")));
                   QVERIFY(second);
                   QVERIFY(journey::clickDirectly(w().piDogSimpleList, *second));
                 });
  during.whenDue([] { return journey::shownText("Label_SelectedPVX").startsWith(QStringLiteral("1_1002")); },
                 [&] { m_fake.release(path); });
  journey::ModalAnswers answers;
  testenv::clearLog();
  const int asked = int(m_fake.requests(path).size());
  QVERIFY(journey::clickDirectly("PushButton_Edit"));
  QVERIFY(journey::waitFor([&] { return during.pending() == 0; }));
  // The fetch ended: its answer was read and nothing more is asked.
  const auto ended = [] {
    return testenv::logTexts().join('\n').contains(QStringLiteral("replaced by another choice")) ||
           (Window_Edit::existing() && Window_Edit::existing()->isVisible());
  };
  QVERIFY(journey::waitFor(ended));
  QCOMPARE(int(m_fake.requests(path).size()), asked + 1);
  QVERIFY(!Window_Edit::existing() || !Window_Edit::existing()->isVisible());
  QVERIFY(journey::shownText("Label_SelectedPVX").startsWith(QStringLiteral("1_1002")));
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));
}

// Edit, Delete, confirmed: while the search that follows the removal is
// held, Delete is pressed again. One removal goes out.
void TestInputDuringWorkJourney::deleteTwiceDuringTheRemovalsSearchRemovesOnce() {
  QVERIFY(journey::toPageDirectly(0));
  QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_9100")));
  Window_Edit* d = journey::openEditDialog();
  QVERIFY(d);

  const QString search = QStringLiteral("/pvx/images");
  const QString remove = QStringLiteral("/core/vault/remove");
  m_fake.clearRequests();
  m_fake.setFault(search, fakeservice::Fault::hold());
  journey::DueSteps during;
  bool pressedAgain = false;
  during.whenDue([&] { return m_fake.held(search) == 1; },
                 [&] {
                   QVERIFY(journey::clickDirectly(d->PushButton_DeleteImage));
                   pressedAgain = true;
                 });
  // A second confirmation, had one come, takes its time to be answered.
  during.whenDue([&] { return pressedAgain && !QApplication::activeModalWidget(); },
                 [&] { m_fake.release(search); });
  journey::ModalAnswers answers;
  answers.press(QStringLiteral("Delete"));
  answers.enter();  // what the removal says
  QVERIFY(journey::clickDirectly(d->PushButton_DeleteImage));
  QVERIFY(journey::waitFor(
      [&] {
        return during.pending() == 0 && answers.allUsed() && !d->isVisible() &&
               !QApplication::activeModalWidget();
      },
      30000));
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));
  QVERIFY(journey::waitFor([&] { return journey::enabled("PushButton_Search"); }));
  QCOMPARE(m_fake.requests(remove).size(), 1);
  QVERIFY(!answers.texts.isEmpty());
  // The confirmation, then what the removal says; nothing else.
  QCOMPARE(answers.texts.size(), 2);
  QCOMPARE(answers.texts.last(), text(QStringLiteral("Strings.ArtworkDeleted")));
}

// A double click on a medium's Remove: one medium goes.
void TestInputDuringWorkJourney::doubleClickOnRemoveRemovesOneMedium() {
  QVERIFY(journey::toPageDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("PopupMenu_MediaPricing"); }));
  const QStringList before = servicewindow::rows(w().PopupMenu_MediaPricing);
  QVERIFY(before.size() >= 3);
  // The last medium: the reloaded list lands on the first.
  QVERIFY(journey::chooseDirectly("PopupMenu_MediaPricing", before.at(before.size() - 2)));
  QVERIFY(journey::enabled("PushButton_RemoveMedia"));
  journey::ModalAnswers answers;
  const QString remove = QStringLiteral("/core/publisher/medias/remove");
  const QString list = QStringLiteral("/core/publisher/medias");
  QVERIFY(journey::queueDoubleClick("PushButton_RemoveMedia"));
  // Both clicks were queued together: the window has taken the second by
  // the time the reloaded list is in, and a removal it started has gone out.
  QVERIFY(journey::waitFor([&] {
    return m_fake.requests(list).size() >= 1 &&
           servicewindow::rows(w().PopupMenu_MediaPricing).size() < before.size() &&
           m_fake.requests(list).size() == m_fake.requests(remove).size();
  }));
  QCOMPARE(m_fake.requests(remove).size(), 1);
  QCOMPARE(servicewindow::rows(w().PopupMenu_MediaPricing).size(), before.size() - 1);
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));
}

void TestInputDuringWorkJourney::uploadFormChangedDuringAManualUpload_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("Title cleared") << "title";
  QTest::newRow("login") << "login";
}

// A manual upload whose registration the service holds; meanwhile the
// Title is cleared, or a login refills the categories. Upload is off once
// the upload ends.
void TestInputDuringWorkJourney::uploadFormChangedDuringAManualUpload() {
  QFETCH(QString, change);
  QImage picture(640, 427, QImage::Format_RGB32);
  picture.fill(qRgb(40, 90, 160));
  const QString file = m_dir.filePath(QStringLiteral("harbour.jpg"));
  QVERIFY(ImageFiles::writeJpeg(picture, file).ok());

  // No keywords: no translations.
  QVERIFY(journey::fillManualUpload(QStringLiteral("Harbour"), QString()));
  QVERIFY(journey::enabled("PushButton_upload"));

  const QString path = QStringLiteral("/core/vault/upload");
  m_fake.setFault(path, fakeservice::Fault::hold());
  journey::DueSteps during;
  if (change == QLatin1String("title")) {
    during.whenDue([&] { return m_fake.held(path) == 1; },
                   [&] { QVERIFY(journey::retypeDirectly("TextField_Uitem", QString())); });
    during.whenDue([] { return journey::shownText("TextField_Uitem").isEmpty(); },
                   [&] { m_fake.release(path); });
  } else {
    const int logins = m_fake.requests(QStringLiteral("/core/apikey")).size();
    during.whenDue([&] { return m_fake.held(path) == 1; },
                   [&] { QVERIFY(journey::clickDirectly("PushButton_PVXlogin")); });
    during.whenDue(
        [&, logins] {
          return m_fake.requests(QStringLiteral("/core/apikey")).size() > logins &&
                 journey::enabled("PushButton_PVXlogin");
        },
        [&] { m_fake.release(path); });
  }
  journey::ModalAnswers answers;
  if (change == QLatin1String("login")) answers.enter();  // "Log in OK"
  answers.enter();                                        // what the upload says at its end
  journey::desktop().fileAnswers.push_back({file});
  QVERIFY(uploadWith(during, answers));
  QCOMPARE(m_fake.requests(path).size(), 1);
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));
  const QString why =
      QStringLiteral("title \"%1\", category \"%2\"")
          .arg(journey::shownText("TextField_Uitem"), journey::shownText("PopupMenu_Ucategory"));
  QVERIFY2(!journey::enabled("PushButton_upload"), qPrintable(why));
}

// Check with a picture whose tags take a while to read; Check pressed
// again meanwhile does nothing, and Check once the labels are filled reads
// the second picture: the labels show the second file.
void TestInputDuringWorkJourney::checkPressedDuringARead() {
  const QString first = m_dir.filePath(QStringLiteral("first.jpg"));
  const QString second = m_dir.filePath(QStringLiteral("second.jpg"));
  for (const auto& [path, artist, comments] :
       {std::tuple<QString, QByteArray, int>{first, "First Maker", 50}, {second, "Other Maker", 0}}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray bytes = jpegWithArtist(artist, comments);
    QVERIFY(f.write(bytes) == bytes.size());
  }
  QVERIFY(journey::toPageDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_IPTC"); }));
  journey::desktop().fileAnswers.clear();
  journey::desktop().fileAnswers.push_back({first});
  journey::desktop().fileAnswers.push_back({second});
  testenv::clearLog();
  journey::ModalAnswers answers;
  // The second press comes while the first file is read.
  journey::DueSteps during;
  during.whenDue(
      [] { return !journey::enabled("PushButton_IPTC") || journey::desktop().fileAnswers.size() < 2; },
      [] { QVERIFY(journey::queueClick("PushButton_IPTC")); });
  // The read is short: what could come before the second press (a price
  // armed on another page) is let run first.
  QVERIFY(journey::waitFor([] { return journey::nothingElseDue(); }));
  QVERIFY(journey::clickDirectly("PushButton_IPTC"));
  QVERIFY(journey::waitFor([&] { return during.pending() == 0; }));
  QVERIFY(journey::waitFor(
      [] {
        return journey::shownText("LabelIPTC") == QStringLiteral("First Maker") &&
               journey::enabled("PushButton_IPTC");
      },
      30000));
  // Then once more, on its own.
  QVERIFY(journey::clickDirectly("PushButton_IPTC"));
  QVERIFY(journey::waitFor([] { return journey::shownText("LabelIPTC") == QStringLiteral("Other Maker"); }));
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_IPTC"); }));
  QCOMPARE(journey::shownText("LabelIPTC"), QStringLiteral("Other Maker"));
  QVERIFY(journey::desktop().fileAnswers.empty());
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));
}

// Automatic mode with a category, then Batch and a list of 300 rows
// imported; the login is given with the first row, and the rows go in a
// hundred at a time with the window answering, so the login and its box
// run inside the import. The login
// refills the categories, which leaves none chosen: once the import ends
// and the mode is Automatic again, Upload stays off and sends nothing.
void TestInputDuringWorkJourney::loginDuringABatchImportLeavesNoUploadWithoutCategory() {
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QStringLiteral("row.jpg"))).ok());
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  for (int i = 0; i < 300; ++i) list += "row.jpg;Work " + QByteArray::number(i) + ";Abstract;Ann;;10;5;\n";
  const QString listPath = m_dir.filePath(QStringLiteral("three-hundred.csv"));
  QFile listFile(listPath);
  QVERIFY(listFile.open(QIODevice::WriteOnly) && listFile.write(list) == list.size());
  listFile.close();

  QVERIFY(journey::toPageDirectly(2));
  QVERIFY(journey::chooseDirectly("PopupMenu_Upload", QStringLiteral("Automatic")));
  QVERIFY(journey::chooseDirectly("PopupMenu_Ucategory", QStringLiteral("Abstract")));
  QVERIFY(journey::enabled("PushButton_upload"));
  QVERIFY(journey::chooseDirectly("PopupMenu_Upload", QStringLiteral("Batch (CSV)")));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_Import"); }));

  const QString login = QStringLiteral("/core/apikey");
  const int logins = m_fake.requests(login).size();
  // The click is queued with the first row: the window takes it at the
  // next hundred, inside the import.
  bool clicked = false;
  const auto firstRow = connect(w().Listbox_tags->model(), &QAbstractItemModel::rowsInserted, this, [&] {
    if (clicked) return;
    clicked = true;
    QVERIFY(journey::queueClick("PushButton_PVXlogin"));
  });
  bool loginInsideImport = false;
  journey::ModalAnswers answers;
  answers.act([&](QWidget*) { loginInsideImport = w().Listbox_tags->RowCount() < 300; });
  answers.enter();  // "Log in OK"
  QVERIFY(journey::importBatchList(listPath));
  QVERIFY(journey::waitFor([&] { return answers.allUsed() && w().Listbox_tags->RowCount() == 300; }, 60000));
  disconnect(firstRow);
  QVERIFY(clicked);
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_Import"); }));
  QVERIFY(m_fake.requests(login).size() > logins);
  QVERIFY(loginInsideImport);
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));

  QVERIFY(journey::chooseDirectly("PopupMenu_Upload", QStringLiteral("Automatic")));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_upload"); }));
  QCOMPARE(journey::shownText("PopupMenu_Ucategory"), text(QStringLiteral("Strings.PleaseSelectCat")));
  QVERIFY(!journey::enabled("PushButton_upload"));
  const QString upload = QStringLiteral("/core/vault/upload");
  journey::desktop().fileAnswers.clear();
  journey::desktop().fileAnswers.push_back({m_dir.filePath(QStringLiteral("row.jpg"))});
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  // The click was taken: the file dialog's answer stays unasked and no upload went out.
  QVERIFY(journey::waitFor([] { return journey::inputQueueEmpty(); }));
  QCOMPARE(int(journey::desktop().fileAnswers.size()), 1);
  QVERIFY(m_fake.requests(upload).isEmpty());
  journey::desktop().fileAnswers.clear();
}

// A manual upload whose registration the service holds; Check pressed
// meanwhile asks for no file and reads nothing.
void TestInputDuringWorkJourney::checkPressedDuringAnUploadReadsNothing() {
  QImage picture(640, 427, QImage::Format_RGB32);
  picture.fill(qRgb(90, 40, 160));
  const QString file = m_dir.filePath(QStringLiteral("violet.jpg"));
  QVERIFY(ImageFiles::writeJpeg(picture, file).ok());
  const QString tagged = m_dir.filePath(QStringLiteral("tagged.jpg"));
  {
    QFile f(tagged);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray bytes = jpegWithArtist("Tagged Maker", 0);
    QVERIFY(f.write(bytes) == bytes.size());
  }

  // No keywords: no translations.
  QVERIFY(journey::fillManualUpload(QStringLiteral("Violet"), QString()));
  QVERIFY(journey::enabled("PushButton_upload"));
  const QString labelBefore = journey::shownText("LabelIPTC");

  const QString path = QStringLiteral("/core/vault/upload");
  m_fake.setFault(path, fakeservice::Fault::hold());
  journey::DueSteps during;
  bool checkGiven = false;
  during.whenDue([&] { return m_fake.held(path) == 1 && journey::nothingElseDue(); },
                 [&] { checkGiven = journey::queueClick("PushButton_IPTC"); });
  during.whenDue([&] { return checkGiven && journey::inputQueueEmpty(); }, [&] { m_fake.release(path); });
  journey::ModalAnswers answers;
  answers.enter();  // what the upload says at its end
  journey::desktop().fileAnswers.clear();
  journey::desktop().fileAnswers.push_back({file});
  journey::desktop().fileAnswers.push_back({tagged});  // Check's, had it asked
  QVERIFY(uploadWith(during, answers));
  QVERIFY(checkGiven);
  QCOMPARE(m_fake.requests(path).size(), 1);
  QCOMPARE(int(journey::desktop().fileAnswers.size()), 1);
  QCOMPARE(journey::shownText("LabelIPTC"), labelBefore);
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));
  journey::desktop().fileAnswers.clear();
}

TESSIVO_TEST_MAIN(TestInputDuringWorkJourney, App)
#include "tst_input_during_work.moc"
