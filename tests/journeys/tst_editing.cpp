#include <QApplication>
#include <QTest>

#include "app/App.h"
#include "editing/window/EditDialog.h"
#include "mainwindow/W_Main.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using ojson = nlohmann::ordered_json;

// A publisher corrects a published artwork as a person does: search, choose
// its card, Edit, OK; and the same again. An untouched dialog changes
// nothing: both updates send the same details and the artwork's own tags.
class TestEditingJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void openOkReopenOkSendsTheSameTwice();

 private:
  W_Main& w() { return journey::window(); }

  FakeService m_fake;
};

void TestEditingJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
}

void TestEditingJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestEditingJourney::openOkReopenOkSendsTheSameTwice() {
  // Tags a person may well have: quotes, a backslash, a comma inside a tag,
  // a line break, letters beyond ASCII.
  const QStringList tags = {QStringLiteral("say \"hi\""), QStringLiteral("C:\\art"),
                            QStringLiteral("salt, pepper"), QStringLiteral("two\nlines"),
                            QString::fromUtf8("Ölgemälde")};
  QVERIFY(m_fake.setArtworkTags("1", "1002", "en", tags));

  journey::ModalAnswers boxes;
  QStringList shownTags;
  QList<ojson> sent;
  for (int round = 0; round < 2; ++round) {
    QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_1002")));
    Window_Edit* d = journey::openEditDialog();
    QVERIFY(d);
    QCOMPARE(d->TextField_Title->text(), QStringLiteral("Birch Grove"));
    shownTags << d->TextArea_Tags->Text();
    m_fake.clearRequests();
    boxes.enter();  // "Artwork has been updated"
    QVERIFY(journey::clickDirectly(d->PushButton_OK));
    QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !d->isVisible(); }));
    for (const auto& r : m_fake.requests(QStringLiteral("/core/vault/update"))) sent << r.json();
  }
  QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Artwork has been updated"),
                                     QStringLiteral("Artwork has been updated")}));
  QVERIFY(boxes.unexpected.isEmpty());

  // What the person read: the tags themselves, never their escapes.
  QCOMPARE(shownTags.at(0), QString::fromUtf8("say \"hi\",C:\\art,\"salt, pepper\",two\nlines,Ölgemälde"));
  QCOMPARE(shownTags.at(1), shownTags.at(0));
  // Two updates, byte for byte the same, with the artwork's own tags.
  QCOMPARE(sent.size(), 2);
  QCOMPARE(QString::fromStdString(sent.at(1).dump()), QString::fromStdString(sent.at(0).dump()));
  QStringList got;
  for (const auto& t : sent.at(0)["Tags_en"]) got << QString::fromStdString(t.get<std::string>());
  QCOMPARE(got, tags);
}

TESSIVO_TEST_MAIN(TestEditingJourney, App)
#include "tst_editing.moc"
