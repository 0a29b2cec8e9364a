// The upload form in the real window: modes by role, the upload start with a
// scripted file dialog, the category and manual rules, the artist's cost, the
// batch list (import, look, editing, upload) and the image tools.
#include <QPainter>
#include <QtTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Exceptions.h"
#include "platform/ImageFiles.h"
#include "support/TestEnv.h"

namespace {
// Scripted dialogs that also answer the upload's multi-file dialog and
// remember how it was asked.
class UploadDialogs : public testenv::ScriptedDialogs {
 public:
  // Answers for the file dialog, used from the front, one for each time it is asked. An empty
  // queue plays the user who cancels.
  std::deque<QStringList> choices;
  QList<Dialogs::FileChoice> asked;
  QStringList chooseFiles(const FileChoice& choice) override {
    // Recorded before the answer is looked up, so a cancelled dialog counts as asked too.
    asked << choice;
    if (choices.empty()) return {};
    const QStringList a = choices.front();
    choices.pop_front();
    return a;
  }
};

QImage picture(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The order here gives the list its column numbers: file name 0, title 1, artist 3, keywords 4,
// costs 5, limited edition 7. The closing newline lets a test append its rows directly.
const QByteArray kHeader = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";

// What a run of the upload request saw of the form.
struct RunSeen {
  int runs = 0;
  // Starts at -1 so that a request that did not run differs from one that ran with 0 files, as a
  // list of just its header does.
  qint64 count = -1;
  bool batch = false;
  QString tags;
  QStringList files;
  QList<bool> enabled;  // upload, process, import, mode pop-up, category pop-up
  bool barShown = false;
};
}  // namespace

// The tests share one W_Main and run in the order they are declared, and the form keeps its state
// between them. startsInAutomatic checks the untouched window and must therefore stay first. A
// later test brings the form into the state it needs by itself.
class TestUploadForm : public QObject {
  Q_OBJECT
  W_Main* m_w = nullptr;
  // A plain pointer to the installed dialogs, which are owned by the installation. It is valid
  // until cleanupTestCase puts the earlier dialogs back.
  UploadDialogs* m_dialogs = nullptr;
  std::unique_ptr<Dialogs> m_previous;
  QTemporaryDir m_dir;
  RunSeen m_seen;
  // Makes the observer end the run with an exception. m_throwQuit picks which one and is read only
  // while this is set, so resetting this flag between tests is enough.
  bool m_throw = false;
  bool m_throwQuit = false;

  // Tests address the categories by row: 0 is the placeholder that counts as no choice, 1 and 2
  // are plain categories, and 3 is Custom, which needs a name in its own field.
  void fillCategories() {
    PopupMenu& p = *m_w->PopupMenu_Ucategory;
    p.RemoveAllRows();
    p.AddRow(QStringLiteral("Select Category"));
    p.AddRow(QStringLiteral("Abstract"));
    p.AddRow(QStringLiteral("Landscape"));
    p.AddRow(QStringLiteral("Custom"));
    p.SetSelectedRowIndex(0);
  }
  // 0 is Automatic, 1 Manual and 2 Batch. The change goes through the pop-up, so the form applies
  // its own rules as it would for a user.
  void setMode(int mode) { m_w->PopupMenu_Upload->SetSelectedRowIndex(mode); }
  void resetForm(bool isArt = false) {
    m_w->isArt = isArt;
    m_w->subCompanyName = isArt ? QStringLiteral("Studio Nord") : QString();
    setMode(0);
    // An artist's manual mode leaves this field read-only, so the flag has to be taken back for
    // tests that expect an editable one.
    m_w->TextField_Uartist->setReadOnly(false);
    m_w->TextField_Uartist->clear();
    m_w->TextField_Uitem->clear();
    m_w->TextArea_TagsManual->clear();
    m_w->TextField_uCustomCat->clear();
    fillCategories();
    // Comes last because the changes above can run the form's rules for this button. Whatever they
    // decided, the test starts with it disabled.
    m_w->PushButton_upload->setEnabled(false);
  }
  // Writes the list next to the test pictures, since its file names are looked up in the list's
  // own folder. The path is queued before Import is pressed, as the dialog is answered during that
  // call. An empty result means that the list could not be written and nothing was imported.
  QString importList(const QByteArray& bytes, const QString& name = QStringLiteral("list.csv")) {
    const QString path = m_dir.filePath(name);
    if (!writeFile(path, bytes)) return {};
    m_dialogs->fileAnswers.push_back(path);
    m_w->PushButton_Import_Action();
    return path;
  }

 private slots:
  void initTestCase() {
    auto dialogs = std::make_unique<UploadDialogs>();
    // Taken before the move below, after which the local pointer is empty.
    m_dialogs = dialogs.get();
    // Installed before the window is created, and the earlier dialogs are kept for
    // cleanupTestCase.
    m_previous = Dialogs::install(std::move(dialogs));
    m_w = &W_Main::instance();
    m_w->show();
    // Page 2 holds the upload form. Visibility, mouse clicks and painting need it in front and the
    // window on the screen.
    m_w->TabPanel1->SetValue(2);
    QVERIFY(QTest::qWaitForWindowExposed(m_w));
    // Called by the form during an upload request. It notes what the form looks like in the middle
    // of a run, which the tests cannot see once the action has returned.
    W_Main::uploadRequestObserver = [this] {
      ++m_seen.runs;
      m_seen.count = m_w->uploadCount;
      m_seen.batch = m_w->inBatchMode;
      m_seen.tags = m_w->upload_Tags;
      // The array has a fixed size and may hold older paths behind the current ones, so just the
      // first uploadCount entries belong to this run.
      m_seen.files = QStringList(m_w->uploadFiles.begin(), m_w->uploadFiles.begin() + m_w->uploadCount);
      m_seen.enabled.clear();
      for (QWidget* c :
           {static_cast<QWidget*>(m_w->PushButton_upload), static_cast<QWidget*>(m_w->PushButton_processTags),
            static_cast<QWidget*>(m_w->PushButton_Import), static_cast<QWidget*>(m_w->PopupMenu_Upload),
            static_cast<QWidget*>(m_w->PopupMenu_Ucategory)})
        m_seen.enabled << c->isEnabled();
      m_seen.barShown = m_w->ProgressBar_Upload->isVisibleTo(m_w);
      // Moves the bar away from 0, so that a value of 0 after the run shows that the form has
      // reset it.
      m_w->ProgressBar_Upload->setValue(40);
      // The two exceptions stand for the two ways out: a quit has to reach the caller, an ordinary
      // failure is caught by the form and logged.
      if (m_throw && m_throwQuit) throw QuitRequested{0};
      if (m_throw) throw RuntimeException("transfer exploded");
    };
    // Even numbers are 300 x 200 and odd ones 200 x 300. Tests rely on this and on the colours:
    // art0 is red and wide, art1 blue and upright.
    for (int i = 0; i < 5; ++i) {
      const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 60, 220), qRgb(240, 220, 20), qRgb(20, 160, 60),
                              qRgb(120, 120, 120)};
      QVERIFY(ImageFiles::writeJpeg(picture(i % 2 ? 200 : 300, i % 2 ? 300 : 200, colours[i]),
                                    m_dir.filePath(QStringLiteral("art%1.jpg").arg(i)), 90)
                  .ok());
    }
    // PNG content under a .jpg name, for the list that has to be refused because of it.
    QVERIFY(ImageFiles::writePng(picture(30, 30, qRgb(0, 0, 0)), m_dir.filePath("png.jpg")).ok());
  }
  void cleanupTestCase() {
    // The observer refers to this object, so it has to go before the object does.
    W_Main::uploadRequestObserver = nullptr;
    Dialogs::install(std::move(m_previous));
  }
  // Clears what was recorded and what was queued, but leaves the form alone. An answer that a test
  // did not use up cannot reach the next one.
  void init() {
    m_seen = RunSeen();
    m_throw = false;
    m_dialogs->messages.clear();
    m_dialogs->asked.clear();
    m_dialogs->choices.clear();
    m_dialogs->fileAnswers.clear();
    testenv::clearLog();
  }

  // ---- Modes -------------------------------------------------------------------

  void startsInAutomatic() {
    QCOMPARE(m_w->PopupMenu_Upload->RowCount(), 3);
    QCOMPARE(m_w->PopupMenu_Upload->RowText(2), QStringLiteral("Batch (CSV)"));
    QCOMPARE(m_w->PopupMenu_Upload->SelectedRowIndex(), 0);
    // isHidden looks at the control's own state, so the result does not depend on whether its page
    // or group is visible at the moment.
    QVERIFY(m_w->CheckBox_AutoColor->isHidden());
    QVERIFY(!m_w->CheckBox_AutoColor->isChecked());
    QVERIFY(!m_w->PushButton_upload->isHidden());
    QVERIFY(!m_w->PushButton_upload->isEnabled());
    QVERIFY(m_w->GroupBox_manual->isHidden());
    QVERIFY(m_w->Listbox_tags->isHidden());
  }

  // Which controls each mode shows (S) or hides (h), per role, after the
  // mode was chosen from Automatic with "Abstract" as category; the columns
  // are GroupBox_auto, GroupBox_manual, Listbox_tags, PushButton_Import,
  // PushButton_processTags, Label_Cat, PopupMenu_Ucategory, PushButton_upload,
  // CheckBox_AutoColor, Label_DetectColor, Label_embedded.
  void modeTable_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("isArt");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("artistReadOnly");
    // This column and the one before it are compared for the manual mode alone. In the batch rows
    // they are fillers.
    QTest::addColumn<QString>("artist");
    QTest::newRow("automatic") << 0 << false << "ShhhhSSShhS" << false << "";
    QTest::newRow("manual") << 1 << false << "SShhhSSSSSh" << false << "";
    // An artist account gets its own name in the field and cannot change it.
    QTest::newRow("manual artist") << 1 << true << "SShhhSSSSSh" << true << "Studio Nord";
    QTest::newRow("batch") << 2 << false << "ShSSShhhSSh" << false << "";
    QTest::newRow("batch artist") << 2 << true << "ShSSShhhSSh" << false << "";
  }
  void modeTable() {
    QFETCH(int, mode);
    QFETCH(bool, isArt);
    QFETCH(QString, shown);
    QFETCH(bool, artistReadOnly);
    QFETCH(QString, artist);
    resetForm(isArt);
    // Choosing Manual hides this label for good, also for the data rows that follow. It is shown
    // again here so that each row starts alike and the automatic one can expect it.
    m_w->Label_embedded->show();
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(1);
    setMode(mode);
    const QList<QWidget*> controls = {
        m_w->GroupBox_auto,          m_w->GroupBox_manual,   m_w->Listbox_tags,        m_w->PushButton_Import,
        m_w->PushButton_processTags, m_w->Label_Cat,         m_w->PopupMenu_Ucategory, m_w->PushButton_upload,
        m_w->CheckBox_AutoColor,     m_w->Label_DetectColor, m_w->Label_embedded};
    QString got;
    for (QWidget* c : controls) got += c->isHidden() ? QLatin1Char('h') : QLatin1Char('S');
    QCOMPARE(got, shown);
    QVERIFY(m_w->GroupBox_auto->isEnabled());
    if (mode == 1) {
      QVERIFY(m_w->GroupBox_manual->isEnabled());
      QCOMPARE(m_w->TextField_Uartist->isReadOnly(), artistReadOnly);
      QCOMPARE(m_w->TextField_Uartist->text(), artist);
      // No title yet: the upload button waits.
      QVERIFY(!m_w->PushButton_upload->isEnabled());
    }
  }

  // The button needs a title, an artist and a category, and Custom needs its name as well. The
  // title is not trimmed, so a single blank is enough.
  void manualModeButtonRule_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("title, artist, category") << "Dusk"
                                             << "Ann" << 1 << true;
    QTest::newRow("blank title counts") << " "
                                        << "Ann" << 1 << true;
    QTest::newRow("no category") << "Dusk"
                                 << "Ann" << 0 << false;
    QTest::newRow("Custom without text") << "Dusk"
                                         << "Ann" << 3 << false;
    QTest::newRow("no artist") << "Dusk"
                               << "" << 1 << false;
  }
  void manualModeButtonRule() {
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(int, category);
    QFETCH(bool, enabled);
    resetForm();
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(category);
    m_w->TextField_Uitem->setText(title);
    m_w->TextField_Uartist->setText(artist);
    // Set after the fields, so the rule is tested on entering Manual with values already there and
    // not on typing.
    setMode(1);
    QCOMPARE(m_w->PushButton_upload->isEnabled(), enabled);
  }

  void modeSequences() {
    resetForm();
    // Manual with both fields and a category, then Automatic: stays enabled.
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(1);
    m_w->TextField_Uitem->setText("Dusk");
    m_w->TextField_Uartist->setText("Ann");
    setMode(1);
    QVERIFY(m_w->PushButton_upload->isEnabled());
    setMode(0);
    QVERIFY(m_w->PushButton_upload->isEnabled());
    QVERIFY(m_w->Label_embedded->isHidden());  // stays hidden once Manual was chosen
    // Custom row selected: Manual shows its field, Automatic after Manual keeps it.
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(3);
    setMode(1);
    QVERIFY(!m_w->TextField_uCustomCat->isHidden());
    // Also while another page is in front.
    m_w->TabPanel1->SetValue(0);
    // The mode changes while the form is not in front. A check based on real visibility would take
    // the field for hidden here and lose it.
    setMode(0);
    m_w->TabPanel1->SetValue(2);
    QVERIFY(!m_w->TextField_uCustomCat->isHidden());
    setMode(2);
    QVERIFY(m_w->TextField_uCustomCat->isHidden());
    // Batch has hidden the field, and going back to Automatic does not bring it out again although
    // the Custom row is still selected.
    setMode(0);
    QVERIFY(m_w->TextField_uCustomCat->isHidden());
    // The colour tick: Batch keeps it, Automatic clears it.
    setMode(2);
    m_w->CheckBox_AutoColor->SetValue(true);
    setMode(1);
    QVERIFY(m_w->CheckBox_AutoColor->isChecked());
    setMode(0);
    QVERIFY(!m_w->CheckBox_AutoColor->isChecked());
  }

  // ---- Manual fields and category ----------------------------------------------

  void manualFieldsAndCategory() {
    resetForm();
    setMode(1);
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(1);
    // Title and artist without keywords: the category rule waits for keywords.
    m_w->TextField_Uitem->setText("Dusk");
    m_w->TextField_Uartist->setText("Ann");
    QVERIFY(m_w->PushButton_upload->isEnabled());
    // Changing the category applies a stricter rule than editing a field: with title and artist
    // filled in but no keywords, the button goes off.
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(2);
    QVERIFY(!m_w->PushButton_upload->isEnabled());
    QVERIFY(m_w->GroupBox_manual->isEnabled());
    // Editing the title runs the field rule, which does not ask for keywords, and the button comes
    // back. Its state therefore depends on which of the two rules ran last.
    m_w->TextField_Uitem->setText("Dusk!");
    QVERIFY(m_w->PushButton_upload->isEnabled());
    // The keywords hint follows the area in every mode.
    QVERIFY(!m_w->Label_EnterKeys->isHidden());
    // A single blank counts as text and hides the hint, and only an empty area shows it.
    m_w->TextArea_TagsManual->setPlainText(" ");
    QVERIFY(m_w->Label_EnterKeys->isHidden());
    m_w->TextArea_TagsManual->clear();
    QVERIFY(!m_w->Label_EnterKeys->isHidden());
    // Deleting the title disables at once.
    m_w->TextField_Uitem->clear();
    QVERIFY(!m_w->PushButton_upload->isEnabled());
    m_w->TextField_Uitem->setText("Dusk");
    // Back to the placeholder: button and manual group disabled.
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(0);
    QVERIFY(!m_w->PushButton_upload->isEnabled());
    QVERIFY(!m_w->GroupBox_manual->isEnabled());
  }

  // Custom needs its own name before Manual uploads; its text survives.
  void customCategory() {
    resetForm();
    setMode(1);
    m_w->TextField_Uitem->setText("Dusk");
    m_w->TextField_Uartist->setText("Ann");
    // With a keyword present the category rule has what it waits for, so a disabled button below
    // can come only from the missing custom name.
    m_w->TextArea_TagsManual->setPlainText("sea");
    // Showing the name field must not take the focus from where the user is typing.
    QWidget* focused = QApplication::focusWidget();
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(3);
    QVERIFY(!m_w->TextField_uCustomCat->isHidden());
    QCOMPARE(m_w->TextField_uCustomCat->text(), QString());
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(!m_w->PushButton_upload->isEnabled());
    m_w->TextField_Uitem->setText("Dusk 2");
    QVERIFY(!m_w->PushButton_upload->isEnabled());
    m_w->TextField_uCustomCat->setText("Seascapes");
    QVERIFY(m_w->PushButton_upload->isEnabled());
    // Leaving Custom hides the name but does not clear it. It even survives a refilled pop-up, as
    // the check after fillCategories shows.
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(1);
    QVERIFY(m_w->TextField_uCustomCat->isHidden());
    fillCategories();
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(3);
    QCOMPARE(m_w->TextField_uCustomCat->text(), QStringLiteral("Seascapes"));
    // In Automatic, Custom is a chosen category even without a name.
    m_w->TextField_uCustomCat->clear();
    setMode(0);
    // The selected row is still 3, so row 1 is chosen in between to make picking Custom a real
    // change that runs the category rule.
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(1);
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(3);
    QVERIFY(m_w->PushButton_upload->isEnabled());
  }

  // ---- Artist cost --------------------------------------------------------------

  void costUnitRows() {
    PopupMenu& p = *m_w->PopupMenu_CostUnitArtist;
    QCOMPARE(p.RowCount(), 5);
    QCOMPARE(p.SelectedRowText(), QStringLiteral("Square Meter"));
    // The tag carries the number of the unit and is not the row index: row 4 has tag 6.
    QCOMPARE(p.SelectedRowTag().toInt(), 5);
    // Opening the pop-up again must not add the units a second time.
    m_w->PopupMenu_CostUnitArtist_Open();
    QCOMPARE(p.RowCount(), 5);
    QCOMPARE(p.RowTag(4).toInt(), 6);
  }

  void costChecks() {
    PopupMenu& unit = *m_w->PopupMenu_CostUnitArtist;
    TextField& value = *m_w->TextField_CostValueArtist;
    // The unit in row 3 has a lower bound of 10. The 5 entered next lies below it and is raised to
    // 10 when the field loses the focus.
    unit.SetSelectedRowIndex(3);
    value.setText("5");
    m_w->TextField_CostValueArtist_LostFocus();
    QCOMPARE(value.text(), QStringLiteral("10"));
    // A unit change tests the same number: 0.001 becomes the metre bound.
    unit.SetSelectedRowIndex(1);
    value.setText("0.001");
    // The number is not converted between units. 0.001 is tested as it stands against the new
    // bound of 10 and replaced.
    unit.SetSelectedRowIndex(3);
    QCOMPARE(value.text(), QStringLiteral("10"));
    // A comma is a decimal point: 0,5 per cm2 stands.
    unit.SetSelectedRowIndex(1);
    value.setText("0,5");
    // The value passes the check, so the text stays as typed and its comma is not turned into a
    // point.
    m_w->TextField_CostValueArtist_LostFocus();
    QCOMPARE(value.text(), QStringLiteral("0,5"));
    // Return checks and moves on without swallowing the key.
    unit.SetSelectedRowIndex(3);
    value.setText("2");
    // False means that the key was not used up, so the normal handling goes on after the
    // correction from 2 to 10.
    QVERIFY(!m_w->TextField_CostValueArtist_KeyDown(QStringLiteral("\r")));
    QCOMPARE(value.text(), QStringLiteral("10"));
    value.setText("2");
    // Tab does not check by itself: the 2 stays here, although Return has just corrected the same
    // value.
    QVERIFY(!m_w->TextField_CostValueArtist_KeyDown(QStringLiteral("\t")));
    QCOMPARE(value.text(), QStringLiteral("2"));
    // Leaves a value within the bound in the shared form.
    value.setText("10");
  }

  // ---- Upload start -------------------------------------------------------------

  void uploadCancelLeavesState() {
    resetForm();
    // Values as an earlier upload would leave them. No file choice is queued, so the dialog
    // answers with an empty list, which counts as cancelled.
    m_w->uploadCount = 7;
    m_w->upload_Tags = QStringLiteral("kept");
    m_w->inBatchMode = true;
    m_w->PushButton_upload_Action();
    QCOMPARE(m_dialogs->asked.size(), 1);
    QCOMPARE(m_seen.runs, 0);
    QCOMPARE(m_w->uploadCount, 7);
    QCOMPARE(m_w->upload_Tags, QStringLiteral("kept"));
    // The batch flag is the exception: pressing Upload clears it even if the user then cancels,
    // while count and keywords stay.
    QVERIFY(!m_w->inBatchMode);
    QCOMPARE(m_w->uploadFiles.size(), 1001);
    QVERIFY(testenv::logTexts().isEmpty());
    QVERIFY(m_dialogs->messages.isEmpty());
  }

  void uploadTakesFiles_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<bool>("message");
    // The limit lies between the first two rows: 1001 chosen files are cut to 1000 with a message,
    // exactly 1000 pass without one.
    QTest::newRow("automatic 1001") << 0 << 1001 << 1000 << true << "Select Files"
                                    << "" << true;
    QTest::newRow("automatic 1000") << 0 << 1000 << 1000 << true << "Select Files"
                                    << "" << false;
    // The keyword area holds "sea, dusk" in each of these rows, but only Manual hands it on.
    // Automatic sends an empty text even for a single file.
    QTest::newRow("automatic one keeps no keywords") << 0 << 1 << 1 << true << "Select Files"
                                                     << "" << false;
    QTest::newRow("manual one takes keywords") << 1 << 1 << 1 << false << "Select File"
                                               << "sea, dusk" << false;
  }
  void uploadTakesFiles() {
    QFETCH(int, mode);
    QFETCH(int, chosen);
    QFETCH(int, taken);
    QFETCH(bool, multiple);
    QFETCH(QString, caption);
    QFETCH(QString, tags);
    QFETCH(bool, message);
    resetForm();
    m_w->TextArea_TagsManual->setPlainText("sea, dusk");
    setMode(mode);
    QStringList files;
    // The names are numbered so that the comparison below shows that the first files are kept, in
    // the order in which they were chosen.
    for (int i = 0; i < chosen; ++i) files << QStringLiteral("/pictures/p%1.jpg").arg(i);
    m_dialogs->choices.push_back(files);
    m_w->PushButton_upload_Action();
    QCOMPARE(m_dialogs->asked.size(), 1);
    QCOMPARE(m_dialogs->asked.first().multiple, multiple);
    QCOMPARE(m_dialogs->asked.first().actionCaption, caption);
    QCOMPARE(m_dialogs->asked.first().title, QStringLiteral("Select Files for upload"));
    QCOMPARE(m_seen.runs, 1);
    QCOMPARE(m_seen.count, qint64(taken));
    QCOMPARE(m_seen.files, files.mid(0, taken));
    QCOMPARE(m_seen.tags, tags);
    QVERIFY(!m_seen.batch);
    QVERIFY(m_seen.barShown);
    if (message)
      QCOMPARE(
          m_dialogs->messages,
          QStringList{QStringLiteral("1001 files selected. Only the first 1000 files will be uploaded")});
    else
      QVERIFY(m_dialogs->messages.isEmpty());
    const QStringList log = testenv::logTexts();
    // The first line gives the number chosen and the second the number taken, so with 1001 files
    // they say 1001 and 1000.
    QCOMPARE(log, (QStringList{QStringLiteral("%1 files selected").arg(chosen),
                               QStringLiteral("About to upload %1 Artworks").arg(taken)}));
    QVERIFY(m_w->ProgressBar_Upload->isHidden());
    // The observer had set the bar to 40, so 0 shows a real reset.
    QCOMPARE(m_w->ProgressBar_Upload->value(), 0);
  }

  // While the request runs nothing can start or reshape another upload, and
  // every way out of it puts everything back: a failure (logged), a quit.
  void uploadHoldsTheFormAndRestoresIt_data() {
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("quit");
    QTest::newRow("upload, failure") << false << false;
    QTest::newRow("upload, quit") << false << true;
    QTest::newRow("batch, failure") << true << false;
    QTest::newRow("batch, quit") << true << true;
  }
  void uploadHoldsTheFormAndRestoresIt() {
    QFETCH(bool, batch);
    QFETCH(bool, quit);
    resetForm();
    m_w->PopupMenu_Ucategory->SetSelectedRowIndex(1);
    // A batch needs an imported row to work on. What the import logged is cleared, so that the
    // last line checked later comes from the upload.
    if (batch) {
      setMode(2);
      importList(kHeader + "art0.jpg;One\n");
      testenv::clearLog();
    }
    // Enabled by hand, whatever the rules of the mode say. This way a button that is off during
    // the run was switched off by the run, and one that is on afterwards was restored.
    m_w->PushButton_upload->setEnabled(true);
    m_w->PushButton_Import->setEnabled(true);
    m_w->PushButton_processTags->setEnabled(true);
    m_throw = true;
    m_throwQuit = quit;
    // Wrapped in a lambda so that the same start can be called plainly or inside the macro that
    // expects an exception.
    const auto start = [&] {
      if (batch) {
        m_w->PushButton_processTags_Action();
      } else {
        m_dialogs->choices.push_back({QStringLiteral("/pictures/a.jpg")});
        m_w->PushButton_upload_Action();
      }
    };
    if (quit) {
      // The quit has to pass through the upload code to the caller. Catching it there like a
      // failure would keep the program from ending.
      QVERIFY_THROWS_EXCEPTION(QuitRequested, start());
    } else {
      start();
      QCOMPARE(testenv::logTexts().last(), QStringLiteral("Upload ended by a failure: transfer exploded"));
    }
    QCOMPARE(m_seen.runs, 1);
    QCOMPARE(m_seen.batch, batch);
    QVERIFY(m_seen.barShown);
    // Process List stays pressable during its batch: it stops the batch.
    QCOMPARE(m_seen.enabled, (QList<bool>{false, batch, false, false, false}));
    // These checks hold for both ways out, so the restoring cannot depend on a normal return from
    // the request.
    QVERIFY(m_w->PushButton_upload->isEnabled());
    QVERIFY(m_w->PushButton_processTags->isEnabled());
    QVERIFY(m_w->PushButton_Import->isEnabled());
    QVERIFY(m_w->PopupMenu_Upload->isEnabled());
    QVERIFY(m_w->PopupMenu_Ucategory->isEnabled());
    QVERIFY(m_w->ProgressBar_Upload->isHidden());
    QCOMPARE(m_w->ProgressBar_Upload->value(), 0);
    QVERIFY(!m_w->inBatchMode);
    // The run must also be signed off as running work, or the form would go on taking itself for
    // busy.
    QVERIFY(!waitactions::running(waitactions::Work::Upload));
  }

  // A click that reaches the form while a run goes on starts nothing.
  void noSecondUploadDuringARun() {
    resetForm();
    setMode(0);
    int nested = -1;
    // The usual observer is kept and put back below, since the one used here refers to local
    // variables.
    const auto observer = W_Main::uploadRequestObserver;
    // Presses both start buttons from inside the first run, with a second choice of files ready.
    // Only the form's own guard can then keep the count at 1.
    W_Main::uploadRequestObserver = [&] {
      ++m_seen.runs;
      m_dialogs->choices.push_back({QStringLiteral("/pictures/b.jpg")});
      m_w->PushButton_upload_Action();
      m_w->PushButton_processTags_Action();
      nested = m_seen.runs;
    };
    m_dialogs->choices.push_back({QStringLiteral("/pictures/a.jpg")});
    m_w->PushButton_upload_Action();
    QCOMPARE(nested, 1);
    W_Main::uploadRequestObserver = observer;
    // The refused second start must not have replaced the files of the run in progress.
    QCOMPARE(m_w->uploadFiles.at(0), QStringLiteral("/pictures/a.jpg"));
  }

  // ---- Batch list ----------------------------------------------------------------

  void importFillsTheList() {
    resetForm(true);
    setMode(2);
    // Switched off first, so that finding it enabled at the end is the work of the import.
    m_w->PushButton_processTags->setEnabled(false);
    m_w->Label_uc->setText("4 - 4");  // the counter of the last upload
    // Covers several rules at once: rows may end early, semicolons separate so that commas can
    // stand inside a field, and a file that is missing does not refuse the list.
    importList(kHeader +
               "art0.jpg;One;Abstract;Anyone;Red,SEA;12,5;2;\nmissing.jpg;Two;Abstract\n"
               "art1.jpg;Three\n");
    QCOMPARE(m_w->Label_uc->text(), QString());
    Listbox& list = *m_w->Listbox_tags;
    QCOMPARE(list.RowCount(), 3);
    // For an artist account the name in the list, "Anyone", is replaced by the account's own.
    QCOMPARE(list.Cell(0, 3), QStringLiteral("Studio Nord"));
    // Keywords are put into lower case, while the cost beside them keeps its decimal comma.
    QCOMPARE(list.Cell(0, 4), QStringLiteral("red,sea"));
    QCOMPARE(list.Cell(0, 5), QStringLiteral("12,5"));
    QCOMPARE(m_w->upThumbs.size(), 3);
    // The longer side becomes 50: 300 x 200 gives 50 x 33 and 200 x 300 gives 33 x 50.
    QCOMPARE(m_w->upThumbs.at(0).size(), QSize(50, 33));
    // A missing picture still has its empty place, so the index of a thumbnail stays that of its
    // list row.
    QVERIFY(m_w->upThumbs.at(1).isNull());
    QCOMPARE(m_w->upThumbs.at(2).size(), QSize(33, 50));
    QCOMPARE(m_w->picFolder, QFileInfo(m_dir.path()).absoluteFilePath());
    QVERIFY(m_w->PushButton_processTags->isEnabled());
  }

  // A refused list keeps no row and says which row is wrong; nothing outside
  // the list's folder is read.
  void refusedListKeepsNoRow_data() {
    // The expected text counts the rows from 1 without the header and quotes the file name as it
    // stands in the list.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");
    QTest::newRow("traversal") << kHeader + "art0.jpg;One\n../art0.jpg;Two\n"
                               << "Row 2 (\"../art0.jpg\")";
    QTest::newRow("absolute") << kHeader + "/etc/hostname;Two\n"
                              << "Row 1 (\"/etc/hostname\")";
    // The first row is good, yet the whole list is refused: one bad row is enough, and the content
    // counts, not the suffix.
    QTest::newRow("PNG renamed .jpg") << kHeader + "art0.jpg;One\npng.jpg;Two\n"
                                      << "Row 2 (\"png.jpg\")";
  }
  void refusedListKeepsNoRow() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    setMode(2);
    // A good list comes first, so the empty list afterwards shows that a refused import clears
    // what was there. It gives no message, so the single one counted below belongs to the refusal.
    importList(kHeader + "art0.jpg;One\n");
    QCOMPARE(m_w->Listbox_tags->RowCount(), 1);
    QVERIFY(m_w->PushButton_processTags->isEnabled());
    importList(bytes);
    QCOMPARE(m_w->Listbox_tags->RowCount(), 0);
    QCOMPARE(m_w->upThumbs.size(), 0);
    QVERIFY(!m_w->PushButton_processTags->isEnabled());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().startsWith(named), qPrintable(m_dialogs->messages.first()));
  }

  // A list whose header does not match is refused whole: its header is no
  // artwork, and the list imported before it is gone, so nothing is left to
  // process.
  void badHeaderAfterAGoodListLeavesNothingToProcess() {
    setMode(2);
    m_w->isArt = false;
    importList(kHeader + "art0.jpg;One\n");
    QCOMPARE(m_w->Listbox_tags->RowCount(), 1);
    QVERIFY(m_w->PushButton_processTags->isEnabled());
    m_dialogs->messages.clear();
    importList("File;Title;Whatever\nart0.jpg\n");
    QCOMPARE(m_w->Listbox_tags->RowCount(), 0);
    QCOMPARE(m_w->upThumbs.size(), 0);
    QVERIFY(!m_w->PushButton_processTags->isEnabled());
    QCOMPARE(m_dialogs->messages,
             QStringList{QStringLiteral("Invalid File Format: make only CSV with ; separation and header "
                                        "matching the table shown will work.")});
  }

  // Cancelling differs from a refused list: rows, thumbnails and folder all stay as they were.
  void cancelledImportKeepsTheList() {
    setMode(2);
    importList(kHeader + "art0.jpg;One\nart1.jpg;Two\n");
    const QString folder = m_w->picFolder;
    m_w->PushButton_Import_Action();  // no answer: cancelled
    QCOMPARE(m_w->Listbox_tags->RowCount(), 2);
    QCOMPARE(m_w->upThumbs.size(), 2);
    QCOMPARE(m_w->picFolder, folder);
  }

  void cellPainting() {
    setMode(2);
    importList(kHeader + "art0.jpg;One\nmissing.jpg;Two\n");
    // The list has two rows and the loop runs to a third. The painting is also asked for rows
    // below the last one and must manage without a thumbnail.
    for (int row = 0; row < 3; ++row) {
      QImage cell(124, 50, QImage::Format_RGB32);
      // A colour that the painting does not use, so an area it left out would show in the pixel
      // checks.
      cell.fill(Qt::magenta);
      QPainter g(&cell);
      g.setPen(Qt::black);
      QVERIFY(!m_w->Listbox_tags_CellBackgroundPaint(g, row, 0, 124, 50));
      QVERIFY(!m_w->Listbox_tags_CellTextPaint(g, row, 0, 124, 50));
      // White text on both dark fills, whatever the desktop's appearance.
      QCOMPARE(g.pen().color(), QColor(0xFFFFFF));
      g.end();
      const QRgb fill = row % 2 ? 0x333333 : 0x444444;
      // The mask drops the alpha byte, which the expected fill does not contain.
      QCOMPARE(cell.pixel(0, 0) & 0xFFFFFF, fill);
      // Row 0's thumbnail (50 x 33, red) sits flush right at the top.
      const QRgb right = cell.pixel(100, 10) & 0xFFFFFF;
      // Bounds instead of an exact colour, because JPEG compression and scaling shift the red a
      // little.
      if (row == 0)
        QVERIFY(qRed(right) > 150 && qBlue(right) < 100);
      else
        QCOMPARE(right, fill);
      QCOMPARE(cell.pixel(73, 10) & 0xFFFFFF, fill);
      if (row == 0) QCOMPARE(cell.pixel(100, 40) & 0xFFFFFF, fill);
    }
  }

  // A click opens an editor in the columns that may be changed. The file name stays fixed, and so
  // does the artist when the account belongs to one.
  void cellClicks_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("isArt");
    QTest::addColumn<bool>("opens");
    QTest::newRow("file name") << 0 << false << false;
    QTest::newRow("title") << 1 << false << true;
    QTest::newRow("artist") << 3 << false << true;
    QTest::newRow("artist for an artist") << 3 << true << false;
    QTest::newRow("keywords for an artist") << 4 << true << true;
    QTest::newRow("limited edition") << 7 << false << true;
  }
  void cellClicks() {
    QFETCH(int, column);
    QFETCH(bool, isArt);
    QFETCH(bool, opens);
    setMode(2);
    m_w->isArt = isArt;
    importList(kHeader + "art0.jpg;One;C;A\nart1.jpg;Two;C;A\n");
    Listbox& list = *m_w->Listbox_tags;
    // The position of a cell can be clicked only once the list is really on the screen.
    QTRY_VERIFY(list.isVisible());
    const QRect cell = list.visualRect(list.model()->index(1, column));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    // The click selects its row whether or not an editor opens.
    QCOMPARE(list.indexOfTopLevelItem(list.currentItem()), 1);
    // The tree places the editor of a cell as a child of its viewport. Only a visible one counts
    // as open.
    const auto openEditor = [&list]() -> QLineEdit* {
      for (QLineEdit* e : list.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
      return nullptr;
    };
    // Waits for an editor where one is expected. Otherwise the queued calls are run once, so that
    // finding none means more than having looked too early.
    if (opens)
      QTRY_VERIFY(openEditor());
    else
      QCoreApplication::processEvents();  // an editor is opened by a queued call
    QLineEdit* editor = openEditor();
    QCOMPARE(editor != nullptr, opens);
    if (editor) {
      editor->setText("edited");
      QTest::keyClick(editor, Qt::Key_Return);
      QTRY_COMPARE(list.Cell(1, column), QStringLiteral("edited"));
    }
    // The window is shared, so the account role is put back for the tests that follow.
    m_w->isArt = false;
  }

  // A batch hands over a row even if its picture is missing, with the name completed to a path in
  // the list's folder. Finding out that the file is not there is left to the upload.
  void batchUploadHandsEveryRow() {
    setMode(2);
    importList(kHeader + "art0.jpg;One\nart1.jpg;Two\nmissing.jpg;Three\n");
    m_w->PushButton_processTags_Action();
    QCOMPARE(m_seen.runs, 1);
    QCOMPARE(m_seen.count, qint64(3));
    QVERIFY(m_seen.batch);
    QCOMPARE(m_seen.files.at(2), QDir(m_dir.path()).filePath("missing.jpg"));
    QVERIFY(!m_w->inBatchMode);
    QCOMPARE(testenv::logTexts().last(), QStringLiteral("About to upload 3 Artworks"));
    // A list of its header alone still runs, with no file.
    importList(kHeader);
    m_w->PushButton_processTags_Action();
    // The 0 was set by this second run: the first one had left 3.
    QCOMPARE(m_seen.count, qint64(0));
    QCOMPARE(testenv::logTexts().last(), QStringLiteral("About to upload 0 Artworks"));
  }

  void colourPreview() {
    setMode(2);
    importList(kHeader + "art0.jpg;Red\nart1.jpg;Blue\nmissing.jpg;None\n");
    m_w->CheckBox_AutoColor->SetValue(false);
    // Without a current item there is no row to examine, so setting the tick must not log
    // anything.
    m_w->Listbox_tags->setCurrentItem(nullptr);
    m_w->CheckBox_AutoColor->SetValue(true);  // no row selected: nothing
    QVERIFY(testenv::logTexts().isEmpty());
    m_w->CheckBox_AutoColor->SetValue(false);
    // Row 1 is the blue picture. Selecting it with the tick off logs nothing, so the detection
    // below is started by the tick.
    m_w->Listbox_tags->setCurrentItem(m_w->Listbox_tags->topLevelItem(1));
    QVERIFY(testenv::logTexts().isEmpty());
    m_w->CheckBox_AutoColor->SetValue(true);
    QCOMPARE(testenv::logTexts(), (QStringList{"foundColors:\"Blue\"", "Colors detected:\"Blue\""}));
    m_w->CheckBox_AutoColor->SetValue(false);
    m_w->Listbox_tags->setCurrentItem(m_w->Listbox_tags->topLevelItem(2));
    testenv::clearLog();
    m_w->CheckBox_AutoColor->SetValue(true);  // no picture for that row
    // Just the result line is ruled out. Other lines may be logged for a row without a picture.
    QVERIFY(!testenv::logTexts().join('\n').contains("Colors detected:"));
    m_w->CheckBox_AutoColor->SetValue(false);
  }

  // ---- Image tools -----------------------------------------------------------------

  void metadataCheck() {
    // A mark that the check itself would not write, so that it shows whether a cancelled dialog
    // leaves the caption alone.
    m_w->LabelIPTC->setText("-");
    m_w->PushButton_IPTC_Action();  // cancelled
    QCOMPARE(m_w->LabelIPTC->text(), QStringLiteral("-"));
    QVERIFY(testenv::logTexts().isEmpty());
    m_dialogs->fileAnswers.push_back(m_dir.filePath("art0.jpg"));
    m_w->PushButton_IPTC_Action();
    // The test pictures are written without EXIF data, so both captions report a missing value.
    QCOMPARE(m_w->LabelIPTC->text(), QStringLiteral("undefined"));
    QCOMPARE(m_w->LabelImageDescription->text(), QStringLiteral("undefined"));
    QCOMPARE(testenv::logTexts(), (QStringList{"Reading Tags", "Artist=", "Title="}));
    // Content that is no picture: a message naming the file, the captions stay.
    QVERIFY(writeFile(m_dir.filePath("notes.jpg"), "just text"));
    m_w->LabelIPTC->setText("kept");
    m_dialogs->fileAnswers.push_back(m_dir.filePath("notes.jpg"));
    m_w->PushButton_IPTC_Action();
    QCOMPARE(m_w->LabelIPTC->text(), QStringLiteral("kept"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().contains("notes.jpg"));
  }

  void thumbnailFolder() {
    m_w->PushButton_showPVXfolder_Action();
    QVERIFY(m_dialogs->opened.last().endsWith("/PVXapp/Thumbs"));
  }

  void showFile() {
    // A width no test picture has, so the 200 below must come from this call.
    m_w->HRpixelWidth = 1;
    m_w->showFile(m_dir.filePath("art1.jpg"));
    QCOMPARE(m_w->HRpixelWidth, qint64(200));
    QCOMPARE(m_w->HRpixelHeight, qint64(300));
    // The longer side is brought to 500: 200 * 500 / 300 gives 333, cut to whole pixels.
    QCOMPARE(m_w->PreviewImage.size(), QSize(333, 500));
    QCOMPARE(m_w->OriginalFile, m_dir.filePath("art1.jpg"));
    QCOMPARE(m_w->OriginalSize, QFileInfo(m_dir.filePath("art1.jpg")).size());
    testenv::clearLog();
    // There is no such file. That nothing is logged shows that a PDF name, in capitals too, is
    // passed over before the file is opened.
    m_w->showFile(m_dir.filePath("paper.PDF"));
    QVERIFY(testenv::logTexts().isEmpty());
    // A picture that cannot be read logs one line and leaves the details of the one shown before,
    // so the width is still 200.
    m_w->showFile(m_dir.filePath("nothing.jpg"));
    QCOMPARE(testenv::logTexts(), QStringList{"showFile ERROR"});
    QCOMPARE(m_w->HRpixelWidth, qint64(200));
  }

  // Backslash and ampersand each become an underscore, while the slash is dropped without a
  // substitute.
  void keyCleaner() { QCOMPARE(m_w->cleanup("a\\b&c/d"), QStringLiteral("a_b_cd")); }

  // The batch mode with five imported rows as the user sees it; saved as a
  // picture when TESSIVO_UPLOAD_SHOT names a file.
  void batchPicture() {
    resetForm();
    setMode(2);
    importList(kHeader +
               "art0.jpg;Harbour at dusk;Seascape;Ann Vermeer;Red,Harbour;12,5;5;100\n"
               "art1.jpg;Night tide;Seascape;Ann Vermeer;blue,sea;10;5;\n"
               "art2.jpg;Rapeseed;Landscape;Ben Okafor;yellow,field;0,02;2;50\n"
               "art3.jpg;Fern study;Botanical;Ben Okafor;green;15;5;\n"
               "art4.jpg;Fog;Abstract;Cleo Marsh;grey,fog;11;6;25\n");
    QCOMPARE(m_w->Listbox_tags->RowCount(), 5);
    // A taller window gives the list room for all five rows.
    const QSize before = m_w->size();
    m_w->resize(before.width(), before.height() + 220);
    // Five rows of 50 pixels and 30 more for the header. The new layout arrives with later events,
    // hence the waiting check.
    QTRY_VERIFY(m_w->Listbox_tags->height() >= 5 * 50 + 30);
    m_w->Listbox_tags->setCurrentItem(m_w->Listbox_tags->topLevelItem(1));
    // The pixel check below looks at row 0, which therefore has to be in view.
    m_w->Listbox_tags->scrollToTop();
    m_w->CheckBox_AutoColor->SetValue(true);
    // Lets the pending layout and painting finish before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = m_w->RoundRectangle_Upload->grab().toImage();
    const QString out = qEnvironmentVariable("TESSIVO_UPLOAD_SHOT");
    if (!out.isEmpty()) QVERIFY(shot.save(out));
    // Each row's thumbnail is drawn at the right end of its first cell.
    Listbox& list = *m_w->Listbox_tags;
    // The picture shows the surrounding panel, so positions in the list have to be moved into the
    // panel's coordinates.
    const QPoint origin = list.viewport()->mapTo(m_w->RoundRectangle_Upload, QPoint(0, 0));
    const QRect first = list.visualRect(list.model()->index(0, 0));
    // Ten pixels in from the right and top edges lies inside the 50 x 33 thumbnail of art0, which
    // is red.
    const QRgb thumb = shot.pixel(origin + QPoint(first.right() - 10, first.top() + 10));
    QVERIFY2(qRed(thumb) > 150 && qGreen(thumb) < 100, qPrintable(QString::number(thumb, 16)));
    m_w->CheckBox_AutoColor->SetValue(false);
    // The window is shared, so its size is put back as well.
    m_w->resize(before);
  }
};

int main(int argc, char** argv) {
  // Comes before the application object, so that nothing is set up from the user's own environment
  // first.
  testenv::isolate();
  // The picture of the form is taken on a real display when one is named.
  if (!qEnvironmentVariableIsEmpty("TESSIVO_UPLOAD_SHOT")) qputenv("QT_QPA_PLATFORM", "xcb");
  // Qt chooses its platform plugin in this constructor, so the variable above has to be set before
  // it. Setting it later would have no effect.
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  // Declared after the application, so it is destroyed first, while Qt is still there for what it
  // holds.
  TestUploadForm tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}
#include "tst_upload_form.moc"
