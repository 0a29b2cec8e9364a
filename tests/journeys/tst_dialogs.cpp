#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "app/App.h"
#include "app/Strings.h"
#include "editing/window/EditDialog.h"
#include "mainwindow/W_Main.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// The program's own dialogs and questions answered with keys and the close
// button, as a person does: Escape and closing cancel, Return presses the
// default button.
class TestDialogsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void editDialogEscapeCancelsReturnSends();
  void removeQuestionCancels_data();
  void removeQuestionCancels();
  void removeQuestionReturnRemoves();
  void pinDialogEscapeCancelsReturnOpens();
  void cancelledPinLeavesTheTabsNamingTheShownPage_data();
  void cancelledPinLeavesTheTabsNamingTheShownPage();

 private:
  W_Main& w() { return journey::window(); }
  // The edit dialog opened, with the keyboard in its title.
  Window_Edit* openEditDialog();
  static QString text(const char* key) { return Strings::text(QLatin1String(key)); }
  // The captions of the page tabs as they read on screen.
  QStringList tabCaptions() {
    QStringList captions;
    for (int i = 0; i < w().TabPanel1->tabBar()->count(); ++i)
      captions << w().TabPanel1->tabBar()->tabText(i);
    return captions;
  }
  // Types a PIN into the Preferences page's field (empty: none) and goes back to the Selection page.
  bool setPin(const QString& pin);

  FakeService m_fake;
};

void TestDialogsJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
}

void TestDialogsJourney::cleanupTestCase() {
  m_fake.stop();
}

Window_Edit* TestDialogsJourney::openEditDialog() {
  Window_Edit* d = journey::openEditDialog();
  // The person clicks into the title: the dialog has the keyboard.
  if (!d || !journey::clickDirectly(d->TextField_Title) || QApplication::activeWindow() != d) return nullptr;
  return d;
}

void TestDialogsJourney::editDialogEscapeCancelsReturnSends() {
  QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_1002")));
  m_fake.clearRequests();
  Window_Edit* d = openEditDialog();
  QVERIFY(d);
  QVERIFY(journey::keyDirectly(Qt::Key_Escape));
  QVERIFY(journey::waitFor([d] { return !d->isVisible(); }));
  QVERIFY(m_fake.requests("/core/vault/update").isEmpty());

  QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_1002")));
  d = openEditDialog();
  QVERIFY(d);
  journey::ModalAnswers boxes;
  boxes.enter();  // "Artwork has been updated"
  QVERIFY(journey::keyDirectly(Qt::Key_Return));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !d->isVisible(); }));
  QCOMPARE(boxes.texts, QStringList{text("Strings.ArtworkUpdated")});
  QVERIFY(boxes.unexpected.isEmpty());
  QCOMPARE(m_fake.requests("/core/vault/update").size(), 1);
}

void TestDialogsJourney::removeQuestionCancels_data() {
  QTest::addColumn<QString>("answer");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close button") << "close";
  QTest::newRow("Cancel") << text("Strings.Cancel");
}

void TestDialogsJourney::removeQuestionCancels() {
  QFETCH(QString, answer);
  QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_1003")));
  Window_Edit* d = openEditDialog();
  QVERIFY(d);
  m_fake.clearRequests();
  journey::ModalAnswers boxes;
  boxes.queue(answer);
  QVERIFY(journey::clickDirectly(d->PushButton_DeleteImage));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY(boxes.texts.first().startsWith(text("Strings.DoYouWantToRemove")));
  QCOMPARE(boxes.buttons,
           QList<QStringList>{(QStringList{QStringLiteral("Delete"), text("Strings.Cancel")})});
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(boxes.leftOpen.isEmpty());
  QVERIFY(m_fake.requests("/core/vault/remove").isEmpty());
  // Still editing: the dialog stays, and Escape leaves it.
  QVERIFY(d->isVisible());
  QVERIFY(journey::clickDirectly(d->TextField_Title));
  QVERIFY(journey::keyDirectly(Qt::Key_Escape));
  QVERIFY(journey::waitFor([d] { return !d->isVisible(); }));
}

void TestDialogsJourney::removeQuestionReturnRemoves() {
  QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_1003")));
  Window_Edit* d = openEditDialog();
  QVERIFY(d);
  m_fake.clearRequests();
  journey::ModalAnswers boxes;
  boxes.enter();  // Delete, the default
  boxes.enter();  // what the service said
  QVERIFY(journey::clickDirectly(d->PushButton_DeleteImage));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(journey::waitFor([&] { return m_fake.requests("/core/vault/remove").size() == 1; }));
  const auto sent = m_fake.requests("/core/vault/remove").first().json();
  QCOMPARE(QString::fromStdString(sent.dump()).contains(QStringLiteral("1003")), true);
}

void TestDialogsJourney::pinDialogEscapeCancelsReturnOpens() {
  // A PIN set on the Preferences page guards the page from then on.
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("TextField_PIN"); }));
  QVERIFY(journey::clickDirectly("TextField_PIN"));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("4711")));
  QVERIFY(journey::clickPageTabDirectly(0));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_Search"); }));

  // Into the dialog's field, as a person clicks there first.
  const auto typePin = [](QWidget* dialog) {
    journey::clickDirectly(dialog->findChild<QLineEdit*>(QStringLiteral("TextField1")));
    journey::typeDirectly(QStringLiteral("4711"));
  };
  journey::ModalAnswers boxes;
  boxes.act(typePin);
  boxes.escape();
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("PIN Code")});
  QVERIFY(boxes.leftOpen.isEmpty());
  // Cancelled: the Preferences page stays shut, the tabs work.
  QCOMPARE(w().TabPanel1->Value(), 0);
  QVERIFY(!journey::shown("TextField_PIN"));
  QVERIFY(w().TabPanel1->isEnabled());

  // The PIN and Return: the page opens.
  boxes.act(typePin);
  boxes.enter();
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QVERIFY(journey::waitFor([] { return journey::shown("TextField_PIN"); }));
  QCOMPARE(w().TabPanel1->Value(), 2);
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(boxes.leftOpen.isEmpty());

  // No PIN again, for whoever comes next.
  QVERIFY(journey::clickDirectly("TextField_PIN"));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::keyDirectly(Qt::Key_Delete));
  QVERIFY(journey::clickPageTabDirectly(0));
}

bool TestDialogsJourney::setPin(const QString& pin) {
  if (!journey::clickPageTabDirectly(2) ||
      !journey::waitFor([] { return journey::shown("TextField_PIN"); }) ||
      !journey::clickDirectly("TextField_PIN") || !journey::keyDirectly(Qt::Key_A, Qt::ControlModifier) ||
      !journey::keyDirectly(Qt::Key_Delete) || !journey::typeDirectly(pin) ||
      !journey::clickPageTabDirectly(0))
    return false;
  return journey::waitFor([] { return journey::shown("PushButton_Search"); });
}

void TestDialogsJourney::cancelledPinLeavesTheTabsNamingTheShownPage_data() {
  QTest::addColumn<QString>("answer");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close button") << "close";
}

void TestDialogsJourney::cancelledPinLeavesTheTabsNamingTheShownPage() {
  QFETCH(QString, answer);
  QVERIFY(setPin(QStringLiteral("2468")));
  const QStringList onSelection{text("Strings.Selection").toUpper(), text("Strings.WallArt"),
                                text("Strings.Preferences")};
  QCOMPARE(tabCaptions(), onSelection);

  journey::ModalAnswers boxes;
  // Into the dialog's field first, as a person does before answering.
  boxes.act([](QWidget* dialog) {
    journey::clickDirectly(dialog->findChild<QLineEdit*>(QStringLiteral("TextField1")));
  });
  boxes.queue(answer);
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("PIN Code")});
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(boxes.leftOpen.isEmpty());
  // The Selection page is on view, and its tab is the one that says so.
  QVERIFY(journey::shown("PushButton_Search"));
  QVERIFY(!journey::shown("TextField_PIN"));
  QCOMPARE(tabCaptions(), onSelection);

  // No PIN again, for whoever comes next.
  boxes.act([](QWidget* dialog) {
    journey::clickDirectly(dialog->findChild<QLineEdit*>(QStringLiteral("TextField1")));
    journey::typeDirectly(QStringLiteral("2468"));
  });
  boxes.enter();
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QVERIFY(journey::waitFor([] { return journey::shown("TextField_PIN"); }));
  QCOMPARE(tabCaptions(), (QStringList{text("Strings.Selection"), text("Strings.WallArt"),
                                       text("Strings.Preferences").toUpper()}));
  QVERIFY(setPin(QString()));
}

TESSIVO_TEST_MAIN(TestDialogsJourney, App)
#include "tst_dialogs.moc"
