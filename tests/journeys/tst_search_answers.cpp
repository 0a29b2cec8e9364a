/*
 * Puts the window on the second page of a good search, then lets the fake service fail or answer
 * without artworks and compares the labels with what they showed before. Each test, and each row
 * of the failure table, starts through onSecondPage, which also removes the fault or answer set by
 * the one before. After the click on Search the tests wait for the box or the new label text, then
 * for the list to be shown again, and only then compare.
 */
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// A search that fails or finds nothing, as a person sees it after a search
// of many pages: a failure is told in one box and changes no label; an
// answer without artworks says so and keeps the paging.
class TestSearchAnswersJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void failedSearchIsToldAndChangesNoLabel_data();
  void failedSearchIsToldAndChangesNoLabel();
  void answerWithoutArtworksKeepsThePaging();

 private:
  W_Main& w() { return journey::window(); }
  // A fresh search of many pages, then the next page.
  bool onSecondPage() {
    // Must come before the search: a fault or answer left from the previous case would otherwise
    // spoil this one. Ending on page 2 means that a label set back to page 1 would be noticed.
    m_fake.clearFaults();
    m_fake.clearAnswers();
    return journey::clickDirectly("PushButton_Search") && journey::onPage(1) &&
           journey::keyDirectly(Qt::Key_Right) && journey::onPage(2);
  }
  // Counts since the service started, as nothing here clears the record; callers compare with an
  // earlier count.
  int searches() const { return int(m_fake.requests("/pvx/images").size()); }

  // Enough for a second page: at 25 a page, 160 artworks fill six pages and put 10 on a seventh.
  FakeService m_fake{[] {
    fakeservice::Options o;
    o.generatedArtworks = 160;
    return o;
  }()};
};

void TestSearchAnswersJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
}

void TestSearchAnswersJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestSearchAnswersJourney::failedSearchIsToldAndChangesNoLabel_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("told");
  // A named fault decides the case, and the status and answer beside it are not used. The other
  // rows leave the fault empty and give a whole HTTP answer.
  QTest::newRow("no answer") << "silence" << 0 << QByteArray()
                             << "The search failed: no answer from the service. Please try again.";
  QTest::newRow("error page")
      << "" << 502 << QByteArray("<html>Bad gateway</html>")
      << "The search failed: the service answered with an error (HTTP 502). Please try again.";
  // Status 200 with a body that is not JSON: the failure lies in reading the answer, not in the
  // status.
  QTest::newRow("unreadable")
      << "" << 200 << QByteArray("Total: not a list")
      << "The search failed: the service's answer could not be read. Please try again.";
}

void TestSearchAnswersJourney::failedSearchIsToldAndChangesNoLabel() {
  QFETCH(QString, fault);
  QFETCH(int, status);
  QFETCH(QByteArray, answer);
  QFETCH(QString, told);
  QVERIFY(onSecondPage());
  const QString found = journey::shownText("Label_ImagesFound");
  const QString pages = journey::shownText("Label_PVXpages");
  // Makes sure the text to be kept comes from a search that found something.
  QVERIFY(found.endsWith(QStringLiteral("Artwork (s) found")));

  if (!fault.isEmpty()) {
    Fault f;
    QVERIFY(fakeservice::parseFault(fault, f));
    m_fake.setFault("/pvx/images", f);
  } else {
    m_fake.setAnswer("/pvx/images", status, answer, "application/json");
  }
  // Shortens the waits for the silent service only, and has to live until the search has given up,
  // hence a named local.
  servicewindow::ShortTimeOuts shortTimeOuts(fault == QLatin1String("silence"));
  journey::ModalAnswers answers;
  answers.enter();
  const int before = searches();
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor([&] { return answers.allUsed() && searches() == before + 1; }));
  QVERIFY(journey::waitFor([] { return journey::shown("piDogSimpleList"); }));
  // Compares the whole list, so a second box fails the test as well as a wrong text.
  QCOMPARE(answers.texts, QStringList{told});
  QVERIFY(answers.unexpected.isEmpty());
  QVERIFY(answers.leftOpen.isEmpty());
  QCOMPARE(journey::shownText("Label_ImagesFound"), found);
  QCOMPARE(journey::shownText("Label_PVXpages"), pages);
  // Equal text is not enough, since a hidden label keeps its text too.
  QVERIFY(journey::shown("Label_PVXpages"));
  QVERIFY(journey::shown("UpDownArrows1"));
  QVERIFY(!journey::shown("ProgressBar_Scan"));
}

void TestSearchAnswersJourney::answerWithoutArtworksKeepsThePaging() {
  QVERIFY(onSecondPage());
  const QString pages = journey::shownText("Label_PVXpages");
  m_fake.setAnswer("/pvx/images", 200, R"({"Count":0,"Total":40})", "application/json");
  // No answer is queued, as no box is expected in either search below.
  journey::ModalAnswers answers;
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor(
      [] { return journey::shownText("Label_ImagesFound") == QStringLiteral("No Artwork found"); }));
  QVERIFY(journey::waitFor([] { return journey::shown("piDogSimpleList"); }));
  QCOMPARE(journey::shownText("Label_PVXpages"), pages);
  QVERIFY(journey::shown("Label_PVXpages"));
  QVERIFY(journey::shown("UpDownArrows1"));
  QCOMPARE(w().piDogSimpleList->Count(), 0);
  QVERIFY(answers.texts.isEmpty());
  QVERIFY(answers.unexpected.isEmpty());

  // Counted artworks without a list: the answer's own numbers, no cards.
  m_fake.setAnswer("/pvx/images", 200, R"({"Count":4,"Total":1,"Images":[]})", "application/json");
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  // The number shown is Total, 1, and not Count, 4. With a single page the paging controls are
  // hidden, though the label's text is still set.
  QVERIFY(journey::waitFor(
      [] { return journey::shownText("Label_ImagesFound") == QStringLiteral("1 Artworks found"); }));
  QVERIFY(journey::waitFor([] { return journey::shown("piDogSimpleList"); }));
  QCOMPARE(journey::shownText("Label_PVXpages"), QStringLiteral("Page 1 / 1"));
  QVERIFY(!journey::shown("Label_PVXpages"));
  QVERIFY(!journey::shown("UpDownArrows1"));
  QCOMPARE(w().piDogSimpleList->Count(), 0);
  QVERIFY(answers.texts.isEmpty());
  QVERIFY(answers.unexpected.isEmpty());
}

TESSIVO_TEST_MAIN(TestSearchAnswersJourney, App)
#include "tst_search_answers.moc"
