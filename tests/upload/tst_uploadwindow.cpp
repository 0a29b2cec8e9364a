#include <sys/stat.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "platform/ImageFiles.h"
#include "support/PipeReleaser.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"
#include "upload/Translator.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;
using ojson = nlohmann::ordered_json;

// The window's upload request against the fake: the bodies it sends, the
// tags it translates through the signed client, the transfers with their
// progress, counter and closing report, and every way a file can fail.
class TestUploadWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase() { m_fake.stop(); }

  void translatorMadeAtOpen();
  void bodies_data();
  void bodies();
  void realTranslations();
  void failedTranslationLeavesLanguageEmpty();
  void fourFilesStopAtAPngInTheSecond();
  void missingBatchFileIsNotFound();
  void batchCounter();
  void storageFailures_data();
  void storageFailures();
  void answerLoggedWithoutAddresses();
  void secondStartRefused();
  void oddAnswers_data();
  void oddAnswers();
  void serviceUnreachable();
  void tiffFiles_data();
  void tiffFiles();
  void truncatedJpegRefused_data();
  void truncatedJpegRefused();
  void pipeChosenForUploadIsRefused();
  void dotArtistKeyStoredAsSigned_data();
  void dotArtistKeyStoredAsSigned();

 private:
  QString file(const QString& name) const { return m_dir.filePath(name); }
  void prepare(int mode, const QStringList& names, bool isArt = false);
  void run() { servicewindow::window().PVXrequestUpload(); }
  QString storagePath(const QString& name) const { return "/storage/tessivo-vault/1/Ann/" + name; }
  QByteArray bytes(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  FakeService m_fake;
  QTemporaryDir m_dir;
  testenv::DialogScope m_dialogs;
};

void TestUploadWindow::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();
  // Pictures: a noisy JPEG large enough for several progress reports.
  QImage noise(900, 900, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, QRandomGenerator::global()->generate());
  QVERIFY(ImageFiles::writeJpeg(noise, file("a.jpg")).ok());
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::blue);
  for (const char* name : {"b.jpg", "c.jpg"}) QVERIFY(ImageFiles::writeJpeg(small, file(name)).ok());
  QVERIFY(ImageFiles::writePng(small, file("b.png")).ok());
  QVERIFY(ImageFiles::writePng(small, file("p.jpg")).ok());  // a PNG by another name
  QVERIFY(ImageFiles::writeTiff(small, file("d.tif")).ok());
  QVERIFY(ImageFiles::writeTiff(small, file("t.jpg")).ok());
  QVERIFY(ImageFiles::writeJpeg(small, file("j.tif")).ok());
  QVERIFY(ImageFiles::writeJpeg(small, file("e.jpeg")).ok());
}

void TestUploadWindow::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  m_dialogs->messages.clear();
}

void TestUploadWindow::prepare(int mode, const QStringList& names, bool isArt) {
  W_Main& w = servicewindow::window();
  w.APIkey = m_fake.apiKey();
  w.isArt = isArt;
  w.inBatchMode = false;
  w.PopupMenu_Upload->SetSelectedRowIndex(mode);
  w.TextField_Uartist->setText("Ann");
  w.TextField_Uitem->setText("Dunes");
  w.CheckBox_AutoTag->SetValue(true);
  w.CheckBox_AutoExif->SetValue(false);
  w.CheckBox_AutoColor->SetValue(false);
  PopupMenu& cat = *w.PopupMenu_Ucategory;
  cat.RemoveAllRows();
  cat.AddRows({"Select Category", "Landscape", "Custom"});
  cat.SetSelectedRowIndex(1);
  w.TextField_CostValueArtist->setText("12.5");
  w.PopupMenu_CostUnitArtist->SetSelectedRowIndex(3);  // square metre, 5
  w.Listbox_tags->RemoveAllRows();
  w.uploadFiles = QVector<QString>(1001);
  for (int i = 0; i < names.size(); ++i) w.uploadFiles[i] = file(names[i]);
  w.uploadCount = names.size();
  // The import keeps the list's folder beside the rows: a batch row's file
  // must be a file of it.
  w.picFolder = m_dir.path();
  w.upload_Tags.clear();
  w.TextArea_TagsManual->SetText(QString());
  w.Label_uc->setText(QString());
  w.ProgressBar_Upload->setValue(0);
}

void TestUploadWindow::translatorMadeAtOpen() {
  W_Main& w = servicewindow::window();
  QVERIFY(w.Translator);
  QCOMPARE(w.Translator->AWSAccessKeyId, m_fake.translateAccessKeyId());
  QCOMPARE(w.Translator->AWSSecretAccessKey, m_fake.translateSecretAccessKey());
  QCOMPARE(w.Translator->AWSRegion, QStringLiteral("us-east-1"));
  QCOMPARE(w.Translator->Languages.size(), 21);
}

void TestUploadWindow::bodies_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("isArt");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QByteArray>("entry");
  QTest::newRow("automatic") << 0 << false << "Dunes"
                             << QByteArray(
                                    "{\"ImageKey\":\"Ann/a.jpg\",\"AutoTag\":true,\"AutoExif\":false,"
                                    "\"Category\":\"Landscape\"}");
  QTest::newRow("automatic, artist")
      << 0 << true << "Dunes"
      << QByteArray(
             "{\"ImageKey\":\"Ann/a.jpg\",\"AutoTag\":true,\"AutoExif\":false,\"Category\":\"Landscape\","
             "\"CostValue\":12.5,\"CostUnit\":5.0}");
  QTest::newRow("manual, quote and bracket in the title")
      << 1 << false << "Dunes \"7\" ]"
      << QByteArray(
             "{\"ImageKey\":\"Ann/a.jpg\",\"ArtistName\":\"Ann\",\"ItemName\":\"Dunes \\\"7\\\" ]\","
             "\"AutoTag\":true,\"AutoExif\":false,\"Category\":\"Landscape\"}");
  QTest::newRow("manual, artist")
      << 1 << true << "Dunes"
      << QByteArray(
             "{\"ImageKey\":\"Ann/a.jpg\",\"ArtistName\":\"Ann\",\"ItemName\":\"Dunes\",\"AutoTag\":true,"
             "\"AutoExif\":false,\"Category\":\"Landscape\",\"CostValue\":12.5,\"CostUnit\":5.0}");
  QTest::newRow("batch")
      << 2 << false << "Dunes"
      << QByteArray(
             "{\"ImageKey\":\"Ann/a.jpg\",\"ArtistName\":\"Row artist\",\"ItemName\":\"Row \\\"title\\\"]\","
             "\"Category\":\"Row cat\",\"AutoExif\":false,\"AutoTag\":false,\"CostValue\":12.5,"
             "\"CostUnit\":6.0,\"PrintLimit\":10.0}");
  QTest::newRow("batch, artist")
      << 2 << true << "Dunes"
      << QByteArray(
             "{\"ImageKey\":\"Ann/a.jpg\",\"ArtistName\":\"Row artist\",\"ItemName\":\"Row \\\"title\\\"]\","
             "\"Category\":\"Row cat\",\"CostValue\":12.5,\"CostUnit\":6.0,\"AutoExif\":false,"
             "\"AutoTag\":false,\"PrintLimit\":10.0}");
}

void TestUploadWindow::bodies() {
  QFETCH(int, mode);
  QFETCH(bool, isArt);
  QFETCH(QString, title);
  QFETCH(QByteArray, entry);
  prepare(mode, {"a.jpg"}, isArt);
  W_Main& w = servicewindow::window();
  w.TextField_Uitem->setText(title);
  if (mode == 2) {
    w.inBatchMode = true;
    w.Listbox_tags->AddRow({"a.jpg", "Row \"title\"]", "Row cat", "Row artist", "", "12,5", "6", "10"});
  }
  run();
  const auto sent = m_fake.requests("/core/vault/upload");
  QCOMPARE(sent.size(), 1);
  QCOMPARE(sent[0].body, "{\"APIKey\":\"" + m_fake.apiKey().toUtf8() + "\",\"ImageKeys\":[" + entry + "]}");
  QCOMPARE(m_fake.storedObject("tessivo-vault/1/Ann/a.jpg"), std::optional<QByteArray>(bytes("a.jpg")));
  QCOMPARE(m_dialogs->messages, QStringList{"1 of 1 files were uploaded."});
  if (mode == 2) QCOMPARE(w.Listbox_tags->currentIndex().row(), 0);
}

void TestUploadWindow::realTranslations() {
  prepare(1, {"c.jpg"});
  W_Main& w = servicewindow::window();
  w.upload_Tags = "Sea, Sky";
  w.TextArea_TagsManual->SetText("Sea, Sky");
  run();
  const auto sent = m_fake.requests("/core/vault/upload");
  QCOMPARE(sent.size(), 1);
  const ojson entry = sent[0].json()["ImageKeys"][0];
  QCOMPARE(QByteArray::fromStdString(entry["Tags_de"].dump()), QByteArray("[\"meer\",\"himmel\"]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_nl"].dump()), QByteArray("[\"zee\",\"lucht\"]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_fr"].dump()), QByteArray("[\"mer\",\"ciel\"]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_es"].dump()), QByteArray("[\"mar\",\"cielo\"]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_it"].dump()), QByteArray("[\"mare\",\"cielo\"]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_en"].dump()), QByteArray("[\"sea\",\" sky\"]"));
  // Five signed requests, each accepted by the fake's signature check.
  const auto translations = m_fake.requests("/");
  QCOMPARE(translations.size(), 5);
  QStringList targets;
  for (const auto& r : translations) {
    QVERIFY(r.header("Authorization")
                .startsWith("AWS4-HMAC-SHA256 Credential=" + m_fake.translateAccessKeyId().toUtf8()));
    targets << QString::fromStdString(r.json()["TargetLanguageCode"].get<std::string>());
  }
  QCOMPARE(targets, (QStringList{"de", "nl", "fr", "it", "es"}));
  QVERIFY(logTexts().contains("Translations"));
}

// A language whose translation failed gets no keywords (English words are
// no German tags), and the closing report names it.
void TestUploadWindow::failedTranslationLeavesLanguageEmpty() {
  prepare(1, {"c.jpg"});
  W_Main& w = servicewindow::window();
  w.upload_Tags = "Sea, Sky";
  w.TextArea_TagsManual->SetText("Sea, Sky");
  m_fake.setFault("/", Fault::closeAtOnce().onlyFor(2));  // de and nl
  run();
  const ojson entry = m_fake.requests("/core/vault/upload")[0].json()["ImageKeys"][0];
  QCOMPARE(QByteArray::fromStdString(entry["Tags_de"].dump()), QByteArray("[]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_nl"].dump()), QByteArray("[]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_fr"].dump()), QByteArray("[\"mer\",\"ciel\"]"));
  QCOMPARE(QByteArray::fromStdString(entry["Tags_en"].dump()), QByteArray("[\"sea\",\" sky\"]"));
  const QStringList failures = logTexts().filter(QRegularExpression("^Translation to (de|nl) failed: 52 "));
  QCOMPARE(failures.size(), 2);
  QVERIFY(failures[0].endsWith("; no de keywords"));
  QVERIFY(!failures[0].contains(m_fake.translateSecretAccessKey()));
  QCOMPARE(m_dialogs->messages,
           QStringList{"1 of 1 files were uploaded.\nKeywords were not translated into: de, nl."});
}

// The second of four files is a PNG named .jpg: once its box is closed
// nothing more is sent, neither it nor the files after it.
void TestUploadWindow::fourFilesStopAtAPngInTheSecond() {
  prepare(0, {"a.jpg", "p.jpg", "c.jpg", "e.jpeg"});
  W_Main& w = servicewindow::window();
  QSignalSpy bar(w.ProgressBar_Upload, &QProgressBar::valueChanged);
  run();

  QCOMPARE(m_dialogs->messages, QStringList{"Please only upload TIFF or JPEG pictures"});
  QCOMPARE(m_fake.storedObject("tessivo-vault/1/Ann/a.jpg"), std::optional<QByteArray>(bytes("a.jpg")));
  for (const char* name : {"p.jpg", "c.jpg", "e.jpeg"}) QVERIFY(m_fake.requests(storagePath(name)).isEmpty());
  QCOMPARE(w.Label_uc->text(), QStringLiteral("2 - 4"));
  // The first file's bar reached the end.
  QVERIFY(!bar.isEmpty());
  QCOMPARE(bar.last().at(0).toInt(), 100);
  const QStringList log = logTexts();
  QCOMPARE(log.filter("Now processing File ").size(), 2);
  QCOMPARE(log.filter(QRegularExpression("^Result=")).size(), 1);
  QCOMPARE(log.last(), QStringLiteral("Now processing File 2"));
}

// A batch row whose picture is not beside the list is reported as not
// found, not as a picture of the wrong kind; the other rows go on.
void TestUploadWindow::missingBatchFileIsNotFound() {
  prepare(2, {"gone.jpg", "c.jpg"});
  W_Main& w = servicewindow::window();
  w.inBatchMode = true;
  w.Listbox_tags->AddRow({"gone.jpg", "T1", "C", "A", "", "1", "5", ""});
  w.Listbox_tags->AddRow({"c.jpg", "T2", "C", "A", "", "1", "5", ""});
  run();
  QCOMPARE(m_dialogs->messages,
           QStringList{"1 of 2 files were uploaded.\nNot uploaded:\ngone.jpg: the file was not found"});
  QVERIFY(m_fake.requests(storagePath("gone.jpg")).isEmpty());
  QCOMPARE(m_fake.storedObject("tessivo-vault/1/Ann/c.jpg"), std::optional<QByteArray>(bytes("c.jpg")));
  QVERIFY(logTexts().contains("gone.jpg was not found"));
}

void TestUploadWindow::batchCounter() {
  prepare(2, {"b.jpg", "c.jpg"});
  W_Main& w = servicewindow::window();
  w.inBatchMode = true;
  w.Listbox_tags->AddRow({"b.jpg", "T1", "C", "A", "", "1", "5", ""});
  w.Listbox_tags->AddRow({"c.jpg", "T2", "C", "A", "", "1", "5", ""});
  QList<int> values;
  QList<int> maxima;
  QStringList counter;
  QList<bool> requested;  // whether the upload request had gone yet
  w.ProgressBar_Batch->reset();
  connect(w.ProgressBar_Batch, &QProgressBar::valueChanged, this, [&](int v) {
    values << v;
    maxima << w.ProgressBar_Batch->maximum();
    counter << w.Label_uc->text();
    requested << !m_fake.requests("/core/vault/upload").isEmpty();
  });
  run();
  disconnect(w.ProgressBar_Batch, nullptr, this, nullptr);
  // First the rows being prepared (keywords translated), then the transfers.
  QCOMPARE(values, (QList<int>{0, 1, 2, 0, 1, 2}));
  QCOMPARE(counter, (QStringList{"1 - 2", "2 - 2", "2 - 2", "2 - 2", "1 - 2", "2 - 2"}));
  QCOMPARE(requested, (QList<bool>{false, false, false, true, true, true}));
  QCOMPARE(maxima.last(), 2);
  QVERIFY(w.ProgressBar_Batch->isHidden());
  QCOMPARE(w.Listbox_tags->currentIndex().row(), 1);
  QCOMPARE(m_dialogs->messages, QStringList{"2 of 2 files were uploaded."});
}

void TestUploadWindow::storageFailures_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("reason");
  QTest::newRow("refused with 403") << "403"
                                    << "The requested URL returned error: 403";
  QTest::newRow("dropped mid-body") << "drop"
                                    << "";
  QTest::newRow("stalled mid-body") << "stall"
                                    << "Timeout was reached";
  QTest::newRow("error page") << "500"
                              << "The requested URL returned error: 500";
  // Cut by another program while it is sent: the file, not the storage, is
  // the reason, and at once, not when the storage gives up waiting for the rest.
  QTest::newRow("shortened mid-transfer") << "shortened"
                                          << "Reading the file failed: it ended after ";
}

void TestUploadWindow::storageFailures() {
  QFETCH(QString, how);
  QFETCH(QString, reason);
  // A name of its own, so that no earlier upload has stored it.
  const bool shortened = how == "shortened";
  const QString name = "fail-" + how + (shortened ? ".tif" : ".jpg");
  QFile::remove(file(name));
  if (shortened) {
    // Far larger than what the sockets and libcurl hold, so that it is still
    // being read when the storage stops taking it halfway.
    QImage large(2900, 2900, QImage::Format_RGB32);
    large.fill(qRgb(40, 90, 160));
    QVERIFY(ImageFiles::writeTiff(large, file(name)).ok());
  } else {
    QVERIFY(QFile::copy(file("a.jpg"), file(name)));
  }
  prepare(0, {"c.jpg", name, "b.jpg"});
  const QString middle = storagePath(name);
  QTimer cut;
  if (shortened) {
    m_fake.setFault(middle, Fault::holdMidBody());
    // Once half of it is in, the file loses its last three quarters and the
    // storage takes the rest of what comes.
    connect(&cut, &QTimer::timeout, this, [&] {
      if (m_fake.held("/storage/") == 0) return;
      cut.stop();
      QFile f(file(name));
      QVERIFY(f.resize(f.size() / 4));
      m_fake.release("/storage/");
    });
    cut.start(5);
  }
  if (how == "403")
    m_fake.setAnswer(middle, 403, "<Error><Code>AccessDenied</Code></Error>", "application/xml");
  if (how == "drop") m_fake.setFault(middle, Fault::dropMidBody());
  if (how == "stall") m_fake.setFault(middle, Fault::silence());
  if (how == "500") m_fake.setFault(middle, Fault::errorPage());
  servicewindow::ShortTimeOuts shortTimeOuts(how == "stall");
  run();
  QCOMPARE(m_dialogs->messages.size(), 1);
  const QStringList report = m_dialogs->messages[0].split('\n');
  QVERIFY2(report.value(0) == QStringLiteral("2 of 3 files were uploaded."),
           qPrintable(m_dialogs->messages[0]));
  QCOMPARE(report.value(1), QStringLiteral("Not uploaded:"));
  QVERIFY2(report.value(2).startsWith(name + ": "), qPrintable(report.value(2)));
  QVERIFY(report.value(2).size() > name.size() + 2);
  if (shortened)
    QVERIFY2(report.value(2).startsWith(name + ": " + reason), qPrintable(report.value(2)));
  else if (!reason.isEmpty())
    QCOMPARE(report.value(2), name + ": " + reason);
  QCOMPARE(report.size(), 3);
  QVERIFY(!m_fake.storedObject("tessivo-vault/1/Ann/" + name));
  QVERIFY(m_fake.storedObject("tessivo-vault/1/Ann/b.jpg"));
  QCOMPARE(logTexts().filter(QRegularExpression("^Result=[1-9]\\d* .+")).size(), 1);
}

void TestUploadWindow::answerLoggedWithoutAddresses() {
  prepare(0, {"b.jpg", "c.jpg"});
  run();
  const QStringList log = logTexts();
  const int ok = log.indexOf("OK:");
  QVERIFY(ok >= 0);
  const ojson answer = ojson::parse(log.value(ok + 1).toStdString());
  QCOMPARE(answer["Count"].get<int>(), 2);
  for (const auto& e : answer["ImageKeys"]) QCOMPARE(e["URL"].get<std::string>(), std::string());
  QCOMPARE(log.value(ok + 2), QStringLiteral("----"));
  for (const QString& line : testenv::logLines()) {
    QVERIFY2(!line.contains("X-Amz-Signature") && !line.contains("/storage/"), qPrintable(line));
    QVERIFY(!line.contains(m_fake.translateSecretAccessKey()));
  }
}

void TestUploadWindow::secondStartRefused() {
  prepare(0, {"a.jpg", "c.jpg"});
  int nested = 0;
  // Runs at the first pass of the event loop inside the upload.
  QTimer::singleShot(0, this, [&] {
    ++nested;
    run();
  });
  run();
  QCOMPARE(nested, 1);
  QCOMPARE(m_fake.requests("/core/vault/upload").size(), 1);
  QVERIFY(logTexts().contains("Upload already running; the second start is refused"));
  QCOMPARE(m_dialogs->messages, QStringList{"2 of 2 files were uploaded."});
  // Once it is over, the next upload runs.
  run();
  QCOMPARE(m_fake.requests("/core/vault/upload").size(), 2);
}

void TestUploadWindow::oddAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<int>("stored");
  const QByteArray storage = "https://127.0.0.1:%1/storage/tessivo-vault/1/Ann/";
  QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QStringList{"Error requesting upload"} << 0;
  QTest::newRow("no count") << QByteArray("{\"ImageKeys\":[]}") << QStringList{"Error requesting upload"}
                            << 0;
  QTest::newRow("plain http address")
      << QByteArray("{\"Count\":1,\"ImageKeys\":[{\"ImageKey\":\"Ann/b.jpg\",\"URL\":\"http://127.0.0.1:%1/storage/"
                    "tessivo-vault/1/Ann/b.jpg\",\"Existing\":false}]}")
      << QStringList{"0 of 2 files were uploaded.\nNot uploaded:\nb.jpg: Only https storage addresses are "
                     "used\nc.jpg: the service gave no upload address"}
      << 0;
  QTest::newRow("entry without an address, count beyond the list")
      << QByteArray("{\"Count\":5,\"ImageKeys\":[{\"ImageKey\":\"Ann/b.jpg\",\"Existing\":true}]}")
      << QStringList{"0 of 2 files were uploaded.\nNot uploaded:\nb.jpg: the service gave no upload "
                     "address\nc.jpg: the service gave no upload address"}
      << 0;
  QTest::newRow("redirect not followed")
      << QByteArray("{\"Count\":1,\"ImageKeys\":[{\"URL\":\"https://127.0.0.1:%1/moved\"}]}")
      << QStringList{"0 of 2 files were uploaded.\nNot uploaded:\nb.jpg: The requested URL returned error: "
                     "302\nc.jpg: the service gave no upload address"}
      << 0;
}

void TestUploadWindow::oddAnswers() {
  QFETCH(QByteArray, answer);
  QFETCH(QStringList, messages);
  prepare(0, {"b.jpg", "c.jpg"});
  answer.replace("%1", QByteArray::number(m_fake.port()));
  m_fake.setAnswer("/core/vault/upload", 200, answer, "application/json");
  m_fake.setAnswer("/moved", 302, "", "text/plain",
                   {{"Location", m_fake.baseUrl().toUtf8() + "/storage/tessivo-vault/1/Ann/b.jpg"}});
  run();
  QCOMPARE(m_dialogs->messages, messages);
  QVERIFY(m_fake.requests(storagePath("b.jpg")).isEmpty());
  QVERIFY(!m_fake.storedObject("tessivo-vault/1/Ann/b.jpg") ||
          m_fake.requests(storagePath("b.jpg")).isEmpty());
}

void TestUploadWindow::serviceUnreachable() {
  prepare(0, {"b.jpg"});
  m_fake.setFault("/core/vault/upload", Fault::silence());
  servicewindow::ShortTimeOuts shortTimeOuts;
  run();
  QCOMPARE(m_dialogs->messages, QStringList{"Error requesting upload"});
  QVERIFY(logTexts().contains("UploadRequest API error: 28"));
  // No answer came, so none is called unreadable.
  QVERIFY2(logTexts().filter("answer unreadable").isEmpty(), qPrintable(logTexts().join('\n')));
  QCOMPARE(logTexts().filter("UploadRequest").size(), 1);
  QVERIFY(m_fake.requests(storagePath("b.jpg")).isEmpty());
}

// The storage signed the type the name implies: that type is sent, and a
// picture whose content is of the other kind is refused before its transfer.
void TestUploadWindow::tiffFiles_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("type");  // sent, or empty when nothing is
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<bool>("warned");
  QTest::newRow("TIFF named .tif") << "d.tif"
                                   << "image/tiff"
                                   << "" << false;
  QTest::newRow("JPEG named .jpeg") << "e.jpeg"
                                    << "image/jpeg"
                                    << "" << false;
  QTest::newRow("TIFF named .jpg") << "t.jpg"
                                   << ""
                                   << "t.jpg is a TIFF picture named .jpg; rename it to .tif" << true;
  QTest::newRow("JPEG named .tif") << "j.tif"
                                   << ""
                                   << "j.tif is a JPEG picture named .tif; rename it to .jpg" << false;
}

void TestUploadWindow::tiffFiles() {
  QFETCH(QString, name);
  QFETCH(QString, type);
  QFETCH(QString, refusal);
  QFETCH(bool, warned);
  prepare(0, {name});
  run();
  const auto puts = m_fake.requests(storagePath(name));
  QCOMPARE(puts.size(), type.isEmpty() ? 0 : 1);
  if (!type.isEmpty()) {
    QCOMPARE(puts[0].header("Content-Type"), type.toLatin1());
    QCOMPARE(m_fake.storedObject("tessivo-vault/1/Ann/" + name), std::optional<QByteArray>(bytes(name)));
    QCOMPARE(m_dialogs->messages, QStringList{"1 of 1 files were uploaded."});
  } else {
    // The refusal names the file: the report does not name it again.
    QCOMPARE(m_dialogs->messages, QStringList{"0 of 1 files were uploaded.\nNot uploaded:\n" + refusal});
    QVERIFY(logTexts().contains(refusal));
  }
  QCOMPARE(logTexts().contains(name + " is NOT a JPG: URL is likely incorrect"), warned);
}

// A JPEG cut short is refused before any byte of it is sent, with the words
// the batch import uses, and counted as not uploaded.
// Closed with an end marker after the cut, or with a header that promises
// more rows than the data holds, libjpeg only warns: refused all the same.
void TestUploadWindow::truncatedJpegRefused_data() {
  QTest::addColumn<int>("percent");
  QTest::addColumn<bool>("closed");      // an end marker after the cut
  QTest::addColumn<int>("claimedSide");  // 0: the header as written
  QTest::newRow("10 %") << 10 << false << 0;
  QTest::newRow("50 %") << 50 << false << 0;
  QTest::newRow("95 %") << 95 << false << 0;
  QTest::newRow("10 %, closed with an end marker") << 10 << true << 0;
  QTest::newRow("50 %, closed with an end marker") << 50 << true << 0;
  QTest::newRow("9000 x 9000 in the header") << 100 << false << 9000;
}

void TestUploadWindow::truncatedJpegRefused() {
  QFETCH(int, percent);
  QFETCH(bool, closed);
  QFETCH(int, claimedSide);
  const QString name = QStringLiteral("cut%1%2%3.jpg").arg(percent).arg(closed ? "e" : "").arg(claimedSide);
  const QByteArray whole = bytes("a.jpg");
  QByteArray damaged =
      whole.left(whole.size() * percent / 100) + (closed ? QByteArray("\xff\xd9", 2) : QByteArray());
  if (claimedSide) {
    // The frame header's height and width.
    const int sof = damaged.indexOf(QByteArray("\xff\xc0", 2));
    QVERIFY(sof > 0);
    for (int at : {sof + 5, sof + 7}) {
      damaged[at] = char(claimedSide >> 8);
      damaged[at + 1] = char(claimedSide & 0xff);
    }
  }
  QFile cut(file(name));
  QVERIFY(cut.open(QIODevice::WriteOnly));
  cut.write(damaged);
  cut.close();
  prepare(0, {name, "c.jpg"});
  run();
  QVERIFY(m_fake.requests(storagePath(name)).isEmpty());
  QCOMPARE(m_fake.requests(storagePath("c.jpg")).size(), 1);
  QCOMPARE(m_dialogs->messages.size(), 1);
  // The refusal names the file once.
  const QString prefix =
      "1 of 2 files were uploaded.\nNot uploaded:\n" + name + " cannot be read as a picture: JPEG: ";
  QVERIFY2(m_dialogs->messages[0].startsWith(prefix), qPrintable(m_dialogs->messages[0]));
}

// An artist of "." or ".." makes a key with a dot segment. The storage
// signed the path as it stands, so it goes out as it stands; removing the
// segment on the way made every file fail with 403.
void TestUploadWindow::dotArtistKeyStoredAsSigned_data() {
  QTest::addColumn<QString>("artist");
  QTest::newRow("one dot") << ".";
  QTest::newRow("two dots") << "..";
  QTest::newRow("dots inside a name") << "a..b";
}

void TestUploadWindow::dotArtistKeyStoredAsSigned() {
  QFETCH(QString, artist);
  prepare(0, {"c.jpg"});
  servicewindow::window().TextField_Uartist->setText(artist);
  run();
  QCOMPARE(m_dialogs->messages, QStringList{"1 of 1 files were uploaded."});
  QCOMPARE(m_fake.storedObject("tessivo-vault/1/" + artist + "/c.jpg"),
           std::optional<QByteArray>(bytes("c.jpg")));
  QCOMPARE(m_fake.requests("/storage/tessivo-vault/1/" + artist + "/c.jpg").size(), 1);
}

// A named pipe chosen in the file dialog held the upload's file check until
// something was written into it; it is refused as no file, and the next
// file goes.
void TestUploadWindow::pipeChosenForUploadIsRefused() {
  const QString pipe = file("pipe.jpg");
  if (!QFileInfo::exists(pipe)) QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const PipeReleaser releaser(pipe);
  prepare(0, {"pipe.jpg", "c.jpg"});
  run();
  QCOMPARE(m_dialogs->messages,
           QStringList{"1 of 2 files were uploaded.\nNot uploaded:\npipe.jpg: not a file"});
  QCOMPARE(m_fake.storedObject("tessivo-vault/1/Ann/c.jpg"), std::optional<QByteArray>(bytes("c.jpg")));
  QVERIFY(m_fake.requests(storagePath("pipe.jpg")).isEmpty());
  QCOMPARE(releaser.released(), 0);
}

TESSIVO_TEST_MAIN(TestUploadWindow, App)
#include "tst_uploadwindow.moc"
