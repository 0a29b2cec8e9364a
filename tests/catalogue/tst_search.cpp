/*
 * Drives the main window through its own handlers and checks what it then shows, holds, logs and
 * has sent. PushButton_Search_Action waits for the answer while events keep running, so a test can
 * normally check right after the call; the card list's layout comes later and needs settle(). One
 * window and one fake service serve all tests, and init() puts both back to a known state before
 * each of them. Answers come from the fake's generated catalogue, or from a fixed answer or fault
 * that a test sets before it searches.
 */
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/App.h"
#include "catalogue/ListItem.h"
#include "fakeservice/FakeService.h"
#include "platform/PendingEvents.h"
#include "service/ServiceCall.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using ojson = nlohmann::ordered_json;

// The catalogue search of the main window against the fake service's
// catalogue, and the selection of a card.
class TestSearch : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  // Qt Test calls this before each test function and again before each data row, so the rows of
  // failedOrEmptySearch don't inherit each other's faults.
  void init();
  void cleanupTestCase();
  void searchFillsCardsAndLabels();
  void pagingForwardAndBack();
  void keywordAndItemsPerPageResetPaging();
  void newerSearchSupersedesWaitingOne();
  void failedOrEmptySearch_data();
  void failedOrEmptySearch();
  void eachCardReadsItsOwnRecord();
  void cardWithoutRecordClearsSelection();
  void naturalSizeAlwaysCentimetres();
  void resolutionZeroGivesNoSize();
  void filtersPinAndApply();
  void selectionPageScreenshot();

 private:
  W_Main& w() { return servicewindow::window(); }
  // Gives a null JSON value if no search request has reached the fake, so a check on a member then
  // fails instead of reading a missing request.
  ojson lastBody() const {
    const auto r = m_fake.requests("/pvx/images");
    return r.isEmpty() ? ojson() : r.last().json();
  }
  // Lets the card list measure and stack its cards.
  void settle() {
    // Every change arms the cycle at once, so an idle list is a settled one.
    auto* list = w().piDogSimpleList;
    // At least one pass must have run, or a list that hasn't begun would pass for idle. On a
    // time-out the macro returns from settle() alone: the failure is recorded, but the calling
    // test goes on.
    QTRY_VERIFY(list->PassesRun() > 0 && !list->UpdatePending() && !list->Measuring() &&
                !list->LayoutPending());
  }
  // Count and Total both equal the number of images, so such an answer makes a single page.
  static QByteArray answerOf(const ojson& images) {
    return QByteArray::fromStdString(
        ojson{{"Count", images.size()}, {"Total", images.size()}, {"Images", images}}.dump());
  }
  // One artwork of publisher 1, titled Twin. Id, price and resolution are what the tests vary; two
  // entries with the same id get the same caption. The thumbnail address points at the fake, so no
  // other host is asked.
  ojson entry(const std::string& id, double cost, long dpi = 300) const {
    return ojson{{"Width", 4000},
                 {"Height", 3000},
                 {"DpiX", dpi},
                 {"Reference", "R"},
                 {"ItemName", "Twin"},
                 {"CostValueSquareMilN", cost},
                 {"ImageID", id},
                 {"PublisherID", "1"},
                 {"ThumbPath", (m_fake.baseUrl() + "/thumbs/1001.jpg").toStdString()}};
  }
  // Enough artworks for many pages of 25, yet few enough to fit one page of 500; the paging tests
  // rely on both.
  FakeService m_fake{[] {
    fakeservice::Options o;
    o.generatedArtworks = 480;
    return o;
  }()};
};

void TestSearch::initTestCase() {
  // If this fails, Qt Test runs none of the test functions, so they can take the window as
  // started.
  QVERIFY(servicewindow::start(m_fake));
  W_Main& m = w();
  m.resize(1024, 768);
}

void TestSearch::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  W_Main& m = w();
  servicewindow::readyToSearch(m, m_fake, 25);
  // The window outlives each test, and naturalSizeAlwaysCentimetres leaves Metric false, so these
  // flags are set again every time.
  m.Metric = true;
  m.FavMode = false;
  // Adds a medium only if there is none; otherwise the shared menu would grow by a row with every
  // test.
  if (m.PopupMenu_PVXmedia->RowCount() == 0) m.PopupMenu_PVXmedia->AddRow(QStringLiteral("Paper"));
}

void TestSearch::cleanupTestCase() {
  m_fake.stop();
}

void TestSearch::searchFillsCardsAndLabels() {
  W_Main& m = w();
  m.PushButton_Search_Action();
  const ojson body = lastBody();
  // Compared as text, so the order of the members is checked too. Start is the offset of the first
  // artwork, not a page number, and an empty keyword field is sent as a list with one empty text.
  QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(ojson{
                                                    {"APIKey", m_fake.apiKey().toStdString()},
                                                    {"Start", 0},
                                                    {"Quantity", 25},
                                                    {"Locale", "en"},
                                                    {"webClient", 1},
                                                    {"AllImages", false},
                                                    {"Keyword",
                                                     ojson::array({""})}}.dump()));
  auto* list = m.piDogSimpleList;
  QVERIFY(list->isVisibleTo(&m));
  QCOMPARE(list->Count(), 25);
  QCOMPARE(m.Results.size(), 25);
  const QRegularExpression found(QStringLiteral("^(\\d+) Artwork \\(s\\) found$"));
  const auto match = found.match(m.Label_ImagesFound->text());
  QVERIFY2(match.hasMatch(), qPrintable(m.Label_ImagesFound->text()));
  const qint64 total = match.captured(1).toLongLong();
  QVERIFY(total > 400);
  // Division rounded up: 480 artworks would give (480 + 24) / 25 = 20 pages, the last one holding
  // 5.
  QCOMPARE(m.PVXtotalPages, (total + 24) / 25);
  QCOMPARE(m.Label_PVXpages->text(), QStringLiteral("Page 1 / %1").arg(m.PVXtotalPages));
  QVERIFY(!m.Label_PVXpages->isHidden());
  QVERIFY(!m.UpDownArrows1->isHidden());
  QVERIFY(m.ProgressBar_Scan->isHidden());
  for (int i = 0; i < list->Count(); ++i) {
    const auto* card = list->Item(i);
    QCOMPARE(card->Record, m.Results.at(i));
    // mid(3) cuts the "ID:" off the caption; the rest, key and title, must stand in the card's own
    // record.
    QVERIFY(card->Record.contains(card->Label().mid(3)));
    QVERIFY(!card->thumbnail.isNull());
    // Rows alternate in brightness, with the even ones, starting at 0, dark.
    QCOMPARE(card->BGColor().valueF() < 0.25f, i % 2 == 0);
  }
  // After the search Legend is left holding the record of the last card.
  QCOMPARE(m.Legend, m.Results.last());
  // Positions and heights are final only once the list has measured its cards, so this has to come
  // before the loop.
  settle();
  // Stacked without gaps, and the layer holds them all.
  qint64 top = 0;
  for (int i = 0; i < list->Count(); ++i) {
    // Each card must start where the one above ends: with heights of 80 and 90, the third card
    // would start at 170.
    QCOMPARE(list->Item(i)->Top(), top);
    top += list->Item(i)->Height();
  }
  QCOMPARE(qint64(list->ScrollingLayerSize().height()), top);
  QVERIFY(servicewindow::logTexts().contains(QStringLiteral("PVX Images search init succesfully completed")));
}

void TestSearch::pagingForwardAndBack() {
  W_Main& m = w();
  m.PushButton_Search_Action();
  m.nextPage();
  // Start is (page - 1) * 25, so page 2 asks from 25 and page 3 from 50.
  QCOMPARE(lastBody()["Start"].get<int>(), 25);
  QCOMPARE(m.PVXfirstPage, qint64(2));
  // pageMemory follows a step forward, while a step back leaves it at 0, as checked after PrevPage
  // below.
  QCOMPARE(m.pageMemory, qint64(2));
  QCOMPARE(m.Label_PVXpages->text(), QStringLiteral("Page 2 / %1").arg(m.PVXtotalPages));
  QVERIFY(m.UpDownArrows1->isEnabled());
  m.nextPage();
  QCOMPARE(lastBody()["Start"].get<int>(), 50);
  m.PrevPage();
  QCOMPARE(lastBody()["Start"].get<int>(), 25);
  QCOMPARE(m.pageMemory, qint64(0));
  m.PrevPage();
  // The first step back goes from page 2 to 1, and this one finds no earlier page: Start must stay
  // 0 and not turn negative.
  m.PrevPage();
  QCOMPARE(lastBody()["Start"].get<int>(), 0);
  QCOMPARE(m.PVXfirstPage, qint64(1));
  // The last page is short: the page number holds, and the next step stays there.
  m.PVXfirstPage = m.PVXtotalPages - 1;
  // PVXfirstPage holds the current page, so setting it to the last but one lets a single step
  // reach the end.
  m.nextPage();
  QCOMPARE(m.PVXfirstPage, m.PVXtotalPages);
  // This needs a total that isn't a multiple of 25, or the last page would be full.
  QVERIFY(m.piDogSimpleList->Count() < 25);
  const int start = lastBody()["Start"].get<int>();
  m.nextPage();
  // Holds whether the step asks for the same page again or sends nothing.
  QCOMPARE(lastBody()["Start"].get<int>(), start);
}

void TestSearch::keywordAndItemsPerPageResetPaging() {
  W_Main& m = w();
  m.PushButton_Search_Action();
  m.nextPage();
  QCOMPARE(m.pageMemory, qint64(2));
  m.TextField_Keyword->setText(QStringLiteral("sea"));
  // Changing the text is enough to go back to page 1, before any search. A new keyword searched
  // from the old offset could skip its first results.
  QCOMPARE(m.PVXfirstPage, qint64(1));
  QCOMPARE(m.pageMemory, qint64(0));
  // Character 13 is the carriage return, the key that starts the search from the field.
  m.TextField_Keyword_KeyDown(QString(QChar(13)));
  QCOMPARE(lastBody()["Start"].get<int>(), 0);
  QVERIFY(lastBody()["Keyword"] == ojson::array({"sea"}));

  m.nextPage();
  QCOMPARE(m.pageMemory, qint64(2));
  m.TextField_PVXitemsPerPage->setText(QStringLiteral("40"));
  // The new number takes effect when the field loses focus, which also starts the search; setText
  // alone doesn't send it.
  m.TextField_PVXitemsPerPage_LostFocus();
  QCOMPARE(m.PVXitemsPerPage, qint64(40));
  QCOMPARE(m.pageMemory, qint64(0));
  QCOMPARE(lastBody()["Start"].get<int>(), 0);
  QCOMPARE(lastBody()["Quantity"].get<int>(), 40);
  // The keyword "sea" would still narrow the result, and the check below counts the whole
  // catalogue.
  m.TextField_Keyword->setText(QString());
  m.TextField_PVXitemsPerPage->setText(QStringLiteral("9000"));
  {
    // A page of 500 may take the sanitised fake a while on a busy machine.
    setServiceTimeScale(1.0);
    // The scale applies beyond this window, so the guard puts it back when the block ends, before
    // the checks and the later tests.
    auto restore = qScopeGuard([] { setServiceTimeScale(servicewindow::kTimeScale); });
    m.TextField_PVXitemsPerPage_LostFocus();
  }
  // 9000 is cut to the upper limit of 500, and the field shows the number in use.
  QCOMPARE(m.TextField_PVXitemsPerPage->text(), QStringLiteral("500"));
  QCOMPARE(lastBody()["Quantity"].get<int>(), 500);
  // The whole catalogue fits one page of 500.
  QCOMPARE(QString::number(m.piDogSimpleList->Count()) + QStringLiteral(" Artwork (s) found"),
           m.Label_ImagesFound->text());
  QVERIFY(m.piDogSimpleList->Count() > 400);
}

void TestSearch::newerSearchSupersedesWaitingOne() {
  W_Main& m = w();
  // The first search waits on a slow service; a second one, for another
  // publisher, starts and ends while it waits. It starts only once the fake
  // holds the first request: on a loaded machine a fixed delay can let the
  // second request arrive first and take the hold. The first request is let
  // go by the window itself, unanswered: had the fake answered it meanwhile,
  // whether its answer came whole before the window let go would be the
  // machine's choice, not the test's.
  m_fake.setFault("/pvx/images", Fault::hold().onlyFor(1));
  servicewindow::setPublishers(m, 2);
  QTimer second;
  // The timer ticks while the first search waits further down, which is how the second one gets
  // started from inside that wait.
  second.setInterval(10);
  bool asked = false;
  QObject::connect(&second, &QTimer::timeout, &m, [&] {
    if (!asked) {
      if (m_fake.held("/pvx/images") != 1) return;
      // Set before the second search starts, so later ticks go to the other branch and start no
      // third one.
      asked = true;
      servicewindow::setPublishers(m, 3);
      m.PushButton_Search_Action();
    } else if (m_fake.held("/pvx/images") == 0) {
      // Nothing is held any more, so the first request's connection has ended; the stopped timer
      // is the sign the test waits for.
      second.stop();
    }
  });
  second.start();
  // Earlier searches may have raised this mark, so it is cleared just before the one to be
  // measured.
  waitdepth::deepest = 0;
  m.PushButton_Search_Action();
  // Proves that the second search was asked for before this first call returned.
  QVERIFY(asked);
  // The fake saw its client go.
  QTRY_VERIFY(!second.isActive());
  // The newer search starts once the older's wait has unwound, not inside it.
  QTRY_COMPARE(
      servicewindow::logTexts().count(QStringLiteral("PVX Images search init succesfully completed")), 1);
  // A depth of 2 would mean that the newer search waited inside the older one.
  QCOMPARE(waitdepth::deepest.load(), 1);
  QCOMPARE(m_fake.requests("/pvx/images").size(), 2);
  QCOMPARE(m.piDogSimpleList->Count(), 25);
  QCOMPARE(m.Results.size(), 25);
  // Cards of publisher 2 here would mean that the replaced search still filled the list.
  for (int i = 0; i < m.piDogSimpleList->Count(); ++i)
    QVERIFY(m.piDogSimpleList->Item(i)->Label().startsWith(QStringLiteral("ID:3_")));
  QVERIFY(m.Label_ImagesFound->text().endsWith(QStringLiteral("found")));
  QVERIFY(m.Label_ImagesFound->text() != QStringLiteral("No Artwork found"));
  QVERIFY(m.PVXtotalPages > 1);
  // The older search was replaced, which is no failure.
  const QStringList log = servicewindow::logTexts();
  // The replaced request leaves exactly one plain line, and the loop below makes sure no error
  // line joins it.
  QCOMPARE(log.count(QStringLiteral("Request /pvx/images ended unanswered: replaced by a newer one")), 1);
  for (const QString& line : log) QVERIFY2(!line.startsWith(QStringLiteral("PVXError")), qPrintable(line));
}

void TestSearch::failedOrEmptySearch_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<bool>("silent");
  QTest::addColumn<QString>("message");  // the one message box; empty: none
  QTest::addColumn<QString>("found");    // Label_ImagesFound; "=": as the last search left it
  QTest::addColumn<QString>("pages");    // Label_PVXpages; "=": as left
  QTest::addColumn<bool>("pagesShown");  // the page label and the arrows
  QTest::addColumn<QString>("logged");   // a line the log must hold (a prefix)
  const QString noAnswer = QStringLiteral("The search failed: no answer from the service. Please try again.");
  const QString unreadable =
      QStringLiteral("The search failed: the service's answer could not be read. Please try again.");
  // clang-format off
  QTest::newRow("no answer")        << 0 << QByteArray() << true << noAnswer << "=" << "=" << true
                                    << "Failed to find images";
  QTest::newRow("error page")       << 500 << QByteArray("<html>Server error</html>") << false
                                    << "The search failed: the service answered with an error (HTTP 500). Please try again."
                                    << "=" << "=" << true << "Failed to find images";
  // The status decides, not the body: the counts are readable and reach the log, but the user is
  // told of the error and the labels stay.
  QTest::newRow("error with counts") << 503 << QByteArray(R"({"Count":3,"Total":3,"Images":[]})") << false
                                    << "The search failed: the service answered with an error (HTTP 503). Please try again."
                                    << "=" << "=" << true << "PVX image query successful";
  // Reading goes in two steps, first a look for a marker in the text, then the JSON. This body
  // fails the first step; the next row contains the word Total, passes it and fails in the parser,
  // as their log lines show.
  QTest::newRow("no marker")        << 200 << QByteArray(R"({"Count":3})") << false << unreadable
                                    << "=" << "=" << true << "Failed to find images";
  QTest::newRow("marker without JSON") << 200 << QByteArray("Total failure") << false << unreadable
                                    << "=" << "=" << true << "Unhandled exception caught:";
  QTest::newRow("array")            << 200 << QByteArray(R"([{"Count":1,"Total":1}])") << false << unreadable
                                    << "=" << "=" << true << "Unhandled exception caught:";
  QTest::newRow("no Count")         << 200 << QByteArray(R"({"Total":3})") << false << unreadable
                                    << "=" << "=" << true << "Unhandled exception caught:";
  // total_pages gets the body past the marker step but doesn't replace the missing Total.
  QTest::newRow("count without Total") << 200 << QByteArray(R"({"Count":3,"total_pages":1})") << false
                                    << unreadable << "=" << "=" << true << "Unhandled exception caught:";
  // An answer without artworks says so and leaves the paging as it was.
  QTest::newRow("count 0")          << 200 << QByteArray(R"({"Count":0,"Total":40})") << false << ""
                                    << "No Artwork found" << "=" << true << "No images match your query";
  // Counted artworks the list does not hold: the answer's numbers, no cards.
  QTest::newRow("one, empty list")  << 200 << QByteArray(R"({"Count":3,"Total":1,"Images":[]})") << false << ""
                                    << "1 Artworks found" << "Page 1 / 1" << false << "There are 1 images found";
  // The numbers come from Total, not Count: (120 + 24) / 25 = 5 pages. With more than one page the
  // label and arrows are shown; the row above has one page and hides them.
  QTest::newRow("many, empty list") << 200 << QByteArray(R"({"Count":5,"Total":120,"Images":[]})") << false << ""
                                    << "120 Artwork (s) found" << "Page 1 / 5" << true
                                    << "PVX Images search init succesfully completed";
  // Entries that aren't objects are left out one by one with a log line. The search itself
  // succeeds, and the label still gives the Total of 2.
  QTest::newRow("only unusable entries") << 200 << QByteArray(R"({"Count":2,"Total":2,"Images":[1,null]})") << false
                                    << "" << "2 Artwork (s) found" << "Page 1 / 1" << false << "Image 1 left out";
  // clang-format on
}

void TestSearch::failedOrEmptySearch() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(bool, silent);
  QFETCH(QString, message);
  QFETCH(QString, found);
  QFETCH(QString, pages);
  QFETCH(bool, pagesShown);
  QFETCH(QString, logged);
  W_Main& m = w();
  testenv::DialogScope dialogs;
  // A search of many pages, then one on its third page that meets the answer.
  m.PushButton_Search_Action();
  m.nextPage();
  m.nextPage();
  QVERIFY(!m.Label_PVXpages->isHidden());
  // The preparing searches must be free of messages, or one of theirs would be counted as the
  // failing search's.
  QVERIFY2(dialogs->messages.isEmpty(),
           qPrintable(dialogs->messages.join(QLatin1Char('|')) + QLatin1Char('\n') +
                      servicewindow::logTexts().join(QLatin1Char('\n'))));
  // Rows with "=" expect exactly these texts after the failure.
  const QString foundBefore = m.Label_ImagesFound->text();
  const QString pagesBefore = m.Label_PVXpages->text();
  QCOMPARE(pagesBefore, QStringLiteral("Page 3 / %1").arg(m.PVXtotalPages));
  const qint64 totalBefore = m.PVXtotalPages;
  testenv::clearLog();
  // Silence means no status and no body, so the first row's 0 and empty text are never sent.
  if (silent)
    m_fake.setFault("/pvx/images", Fault::silence());
  else
    m_fake.setAnswer("/pvx/images", status, body, "application/json");
  servicewindow::ShortTimeOuts shortTimeOuts(silent);
  // The search starts from page 1 while the label still reads page 3, so a "=" row fails if a
  // failed search rewrites the label.
  m.PVXfirstPage = 1;
  m.pageMemory = 0;
  m.PushButton_Search_Action();

  QCOMPARE(dialogs->messages, message.isEmpty() ? QStringList() : QStringList{message});
  QCOMPARE(m.Label_ImagesFound->text(), found == QLatin1String("=") ? foundBefore : found);
  QCOMPARE(m.Label_PVXpages->text(), pages == QLatin1String("=") ? pagesBefore : pages);
  QCOMPARE(!m.Label_PVXpages->isHidden(), pagesShown);
  QCOMPARE(!m.UpDownArrows1->isHidden(), pagesShown);
  if (found == QLatin1String("=")) QCOMPARE(m.PVXtotalPages, totalBefore);
  QVERIFY(m.piDogSimpleList->isVisibleTo(&m));
  // The cards of the earlier search must be gone along with their records, so that none can be
  // selected after the failure.
  QCOMPARE(m.piDogSimpleList->Count(), 0);
  QVERIFY(m.Results.isEmpty());
  QVERIFY(m.ProgressBar_Scan->isHidden());
  const QStringList lines = servicewindow::logTexts();
  // A prefix is compared because some lines go on with text that varies, such as the parser's own
  // message.
  QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(logged); }),
           qPrintable(lines.join(QLatin1Char('\n'))));
  // A failure is never told as an empty result.
  if (!message.isEmpty()) QVERIFY(!lines.contains(QStringLiteral("No images match your query")));
}

void TestSearch::eachCardReadsItsOwnRecord() {
  W_Main& m = w();
  // Two cards with the same caption but their own prices.
  m_fake.setAnswer("/pvx/images", 200, answerOf(ojson::array({entry("77", 0.1), entry("77", 0.2)})),
                   "application/json");
  m.PushButton_Search_Action();
  QCOMPARE(m.piDogSimpleList->Count(), 2);
  // Both captions read ID:1_77  (Twin), so looking the record up by caption would give the first
  // one's price for both cards.
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(0));
  QCOMPARE(m.pvx_CostValue, 0.1);
  QCOMPARE(m.pvx_index, qint64(0));
  QCOMPARE(m.Label_SelectedPVX->text(), QStringLiteral("1_77  (Twin)"));
  QCOMPARE(m.pvx_ID, QStringLiteral("1_77"));
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(1));
  QCOMPARE(m.pvx_CostValue, 0.2);
  QCOMPARE(m.pvx_index, qint64(1));
}

void TestSearch::cardWithoutRecordClearsSelection() {
  W_Main& m = w();
  m.PushButton_Search_Action();
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(0));
  // The fields must be filled first, or finding them empty later would prove nothing.
  QVERIFY(!m.pvx_ID.isEmpty());
  QVERIFY(m.WallArtWidth > 0);
  QVERIFY(m.PushButton_confirmPVXselection->isEnabled());
  // A card of its own, whose caption no record holds.
  m.piDogSimpleList->AddItem(
      new piDogSimpleListView::ListItem(QStringLiteral("ID:9_999  (Stranger)"), QString()));
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(m.piDogSimpleList->Count() - 1));
  // The label still names the selected card; what is cleared is the data behind it, and without
  // that the buttons can't act on an artwork.
  QCOMPARE(m.Label_SelectedPVX->text(), QStringLiteral("9_999  (Stranger)"));
  QVERIFY(m.pvx_ID.isEmpty());
  QVERIFY(m.pvx_Title.isEmpty());
  QCOMPARE(m.WallArtWidth, 0.0);
  QCOMPARE(m.pvxpixW, qint64(0));
  QVERIFY(!m.PushButton_confirmPVXselection->isEnabled());
  QVERIFY(!m.PushButton_Edit->isEnabled());
}

void TestSearch::naturalSizeAlwaysCentimetres() {
  W_Main& m = w();
  m_fake.setAnswer("/pvx/images", 200, answerOf(ojson::array({entry("5", 0.1)})), "application/json");
  m.PushButton_Search_Action();
  // With Metric off, the sizes must still come out in centimetres.
  m.Metric = false;
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(0));
  QCOMPARE(m.pvxpixW, qint64(4000));
  // 4000 pixels / 300 dpi = 13.333 inches, times 2.54 = 33.867 cm; the height is 3000 / 300 * 2.54
  // = 25.4.
  QVERIFY(qAbs(m.WallArtWidth - 33.86666666666667) < 1e-9);
  QVERIFY(qAbs(m.WallArtHeight - 25.4) < 1e-9);
  QVERIFY(
      servicewindow::logTexts().contains(QStringLiteral("File Dimensions in inch: 13.333333333333334 x 10")));
}

void TestSearch::resolutionZeroGivesNoSize() {
  W_Main& m = w();
  m_fake.setAnswer("/pvx/images", 200, answerOf(ojson::array({entry("6", 0.1, 0)})), "application/json");
  m.PushButton_Search_Action();
  // A value other than 0 beforehand shows that the selection really resets the size. Dividing 4000
  // pixels by a resolution of 0 would give infinity.
  m.WallArtWidth = 12.0;
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(0));
  QCOMPARE(m.WallArtWidth, 0.0);
  QCOMPARE(m.WallArtHeight, 0.0);
  QVERIFY(servicewindow::logTexts().contains(
      QStringLiteral("No print size: the record gives no pixel size or resolution")));
}

void TestSearch::filtersPinAndApply() {
  W_Main& m = w();
  testenv::DialogScope dialogs;
  servicewindow::setPublishers(m, 0);
  // The box works in reverse: unchecked pins the publisher and hides the menu. It is checked first
  // so that the next call is a real change.
  m.CheckBox_PubFilter->SetValue(true);
  m.CheckBox_PubFilter->SetValue(false);
  QCOMPARE(dialogs->messages, QStringList{"First select a publisher in Selection Tab"});
  // Row 0 is no publisher, so the pin is refused and the box goes back to checked.
  QVERIFY(m.CheckBox_PubFilter->Value());
  QVERIFY(m.FilterPublisher.isEmpty());
  servicewindow::setPublishers(m, 2);
  m.CheckBox_PubFilter->SetValue(false);
  QVERIFY(m.PopupMenu_Publishers->isHidden());
  QCOMPARE(m.FilterPublisher, QStringLiteral("Northlight Gallery"));
  m.PushButton_Search_Action();
  // The pinned publisher also goes into the request, as a list holding its id as text.
  QVERIFY(lastBody()["PublisherID"] == ojson::array({"2"}));

  // A stored name, any letter case, pins its row when applied.
  m.CheckBox_PubFilter->SetValue(true);
  servicewindow::setPublishers(m, 0);
  m.FilterPublisher = QStringLiteral("atelier rousseau");
  App::instance().BootFlag = true;  // the publisher change reloads nothing here
  m.SetFilters();
  // The flag belongs to the one App instance, so it must be lowered again before later tests
  // change publishers.
  App::instance().BootFlag = false;
  QCOMPARE(m.PopupMenu_Publishers->SelectedRowIndex(), 3);
  QVERIFY(!m.CheckBox_PubFilter->Value());
  // The pin takes over the spelling of the menu, replacing the lower-case text it was found by.
  QCOMPARE(m.FilterPublisher, QStringLiteral("Atelier Rousseau"));
  m.CheckBox_PubFilter->SetValue(true);
  QVERIFY(m.FilterPublisher.isEmpty());
}

void TestSearch::selectionPageScreenshot() {
  W_Main& m = w();
  m.show();
  // The window has to be on screen before its layout and the grabbed image can be relied on.
  QVERIFY(QTest::qWaitForWindowExposed(&m));
  m.PushButton_Search_Action();
  settle();
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(1));
  QVERIFY(!m.PreviewImage.isNull());
  QVERIFY(!m.PushButton_confirmPVXselection->isHidden());
  // Selecting a card can start another layout round, so the list must come to rest again before
  // the picture is taken.
  settle();
  const QImage shot = m.grab().toImage();
  // The preview is painted over the window's background colour.
  const QRect canvas(m.Canvas_LargePreview->mapTo(&m, QPoint(0, 0)), m.Canvas_LargePreview->size());
  // geometry() is relative to the parent, so this comparison holds only while button and canvas
  // share one.
  QCOMPARE(m.PushButton_confirmPVXselection->geometry().right(), m.Canvas_LargePreview->geometry().right());
  QVERIFY(shot.pixelColor(canvas.center()) != QColor(0x2A, 0x2A, 0x2A));
  // The picture is written only if this variable names a file; an ordinary run leaves nothing
  // behind.
  const QString path = qEnvironmentVariable("TESSIVO_SHOT");
  if (!path.isEmpty()) QVERIFY(shot.save(path));
}

// The test runs on App itself, since filtersPinAndApply reaches it through App::instance().
TESSIVO_TEST_MAIN(TestSearch, App)
#include "tst_search.moc"
