#pragma once
// Shared fixtures of the test programs: a private HOME and XDG folders per
// program, scripted dialogs, and the log file's contents.
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "platform/Dialogs.h"

namespace testenv {

// Points HOME, XDG_* and the runtime folder at a fresh temporary folder and
// the resources at the build's copy. Call first in main() (TESSIVO_TEST_MAIN
// does). The folder is removed when the program exits.
void isolate();
// The offscreen platform with one screen of this size (isolate() gives one
// larger than the window's design; the platform's own is 800 x 600). Call
// before the application object exists.
void useOffscreenScreen(int width, int height);
// The offscreen platform with these screens, the first the primary one.
void useOffscreenScreens(const QList<QRect>& screens);
QString home();

// The debug log's lines as written (CR LF removed), empty when missing.
QStringList logLines();
// The texts of the log's lines, without their date and time.
QStringList logTexts();
void clearLog();
// A failure message that leads with `why` and names a file holding the whole
// log as it stands: QTest cuts a message at about a thousand characters,
// which the log's progress lines would fill before anything that explains
// the failure. The file lies beside the test program (test-logs/), named
// after the program and the test function, and outlives the run.
QString explainedWithLog(const QString& why);

// Answers dialogs from code and records what was asked.
class ScriptedDialogs : public Dialogs {
 public:
  QStringList messages;
  QStringList opened;
  int quits = 0;
  std::deque<int> confirmAnswers;
  std::deque<QString> fileAnswers;
  std::deque<QColor> colourAnswers;

  void message(const QString& text) override { messages << text; }
  int confirm(const QString& text, const QString&, const QStringList&) override;
  // Records the title, then answers as confirm() does.
  QStringList cautionTitles;
  int caution(const QString& title, const QString& text, const QStringList& buttons) override {
    cautionTitles << title;
    return confirm(text, QString(), buttons);
  }
  QString openFile(const QString&, const QString&) override;
  QStringList openFiles(const QString&, const QString&) override;
  QString saveFile(const QString&, const QString&) override;
  // Records the filter, then answers as saveFile() does.
  QStringList saveFilters;
  QString saveFileOfType(const QString& t, const QString& name, const QString& filter) override {
    saveFilters << filter;
    return saveFile(t, name);
  }
  QString selectFolder(const QString&) override;
  bool chooseColor(QColor& colour, const QString&) override;
  void openWithDesktop(const QString& pathOrUrl) override { opened << pathOrUrl; }
  [[noreturn]] void quit(int exitCode) override;
};

// Installs ScriptedDialogs for the scope and gives access to it.
class DialogScope {
 public:
  DialogScope();
  ~DialogScope();
  ScriptedDialogs& operator*() { return *m_dialogs; }
  ScriptedDialogs* operator->() { return m_dialogs; }

 private:
  ScriptedDialogs* m_dialogs;
  std::unique_ptr<Dialogs> m_previous;
};

}  // namespace testenv

// QTEST_MAIN with the isolation done before the application object exists.
#define TESSIVO_TEST_MAIN(TestObject, AppClass) \
  int main(int argc, char** argv) {             \
    testenv::isolate();                         \
    AppClass app(argc, argv);                   \
    app.setAttribute(Qt::AA_Use96Dpi, true);    \
    TestObject tc;                              \
    QTEST_SET_MAIN_SOURCE_PATH                  \
    return QTest::qExec(&tc, argc, argv);       \
  }
