/*
 * Gives a test program surroundings of its own and answers its dialogs from code. isolate() makes
 * the temporary home first, because the variables it sets and the screen configuration file all
 * point into it. The log functions read the debug log afresh on each call. DialogScope puts a
 * ScriptedDialogs in place of the installed Dialogs and restores the earlier one at its end; in
 * between, answers leave the queues from the front, in the order the test pushed them.
 */
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include "app/DebugLog.h"
#include "platform/CredentialStore.h"

namespace testenv {

namespace {
// Lives for the whole program and goes with it: removed at exit, after the
// test object and the application object are gone.
std::unique_ptr<QTemporaryDir> g_home;
}  // namespace

void useOffscreenScreen(int width, int height) {
  useOffscreenScreens({QRect(0, 0, width, height)});
}

// The geometries go into the file's name, so different layouts never share a file: one screen of
// 1920 x 1200 at the origin gives offscreen-1920x1200+0+0.json.
void useOffscreenScreens(const QList<QRect>& screens) {
  QStringList entries;
  QString name;
  for (const QRect& r : screens) {
    entries << QStringLiteral(
                   "{\"name\": \"Screen%1\", \"x\": %2, \"y\": %3, \"width\": %4, \"height\": %5, "
                   "\"logicalDpi\": 96, \"dpr\": 1}")
                   .arg(entries.size())
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height());
    name += QStringLiteral("-%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
  }
  const QString config = home() + QStringLiteral("/offscreen%1.json").arg(name);
  QFile file(config);
  const QByteArray json =
      (QStringLiteral("{\"screens\": [") + entries.join(QStringLiteral(", ")) + QStringLiteral("]}"))
          .toUtf8();
  // Where the file cannot be written, the platform starts without it and has its own screen size.
  if (file.open(QIODevice::WriteOnly) && file.write(json) == json.size())
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
  else
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void isolate() {
  g_home = std::make_unique<QTemporaryDir>();
  const QString h = g_home->path();
  for (const char* sub : {"data", "config", "cache", "runtime", "Documents"}) QDir(h).mkpath(sub);
  QFile::setPermissions(h + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", h.toUtf8());
  qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
  qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
  qputenv("XDG_RUNTIME_DIR", (h + "/runtime").toUtf8());
  qputenv("XDG_DOCUMENTS_DIR", (h + "/Documents").toUtf8());
  // Needs g_home set: the configuration file is written under home().
  useOffscreenScreen(1920, 1200);
  const QByteArray resources = qgetenv("TESSIVO_TEST_RESOURCES");
  if (!resources.isEmpty()) qputenv("TESSIVO_RESOURCES", resources);
  // Only the keyring test talks to a keyring, its own private one; the others
  // keep secrets in memory so a test run never touches the user's keyring.
  if (qEnvironmentVariableIsEmpty("TESSIVO_KEYRING_HOME")) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    CredentialStore::install(std::make_unique<InMemoryCredentialStore>());
  }
  // QTest adds this once it runs, while workers the program started may be
  // reading the environment; a variable that already exists is replaced in
  // place, without moving the table under them.
  qputenv("QT_QTESTLIB_RUNNING", "1");
  // A settings path given from outside wins over the temporary one.
  if (qEnvironmentVariableIsEmpty("TESSIVO_SETTINGS"))
    qputenv("TESSIVO_SETTINGS", (h + "/config/tessivo-test.ini").toUtf8());
}

QString home() {
  return g_home ? g_home->path() : QString();
}

// The CR LF that ends the last line leaves an empty piece after it, and only that one is dropped:
// empty lines inside the log stay.
QStringList logLines() {
  QFile f(debugLogPath());
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString all = QString::fromUtf8(f.readAll());
  QStringList lines = all.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Cuts at the first " : " only, so a text with the same separator in it stays whole; a line
// without any gives an empty text.
QStringList logTexts() {
  QStringList out;
  for (const QString& line : logLines()) out << line.section(QStringLiteral(" : "), 1);
  return out;
}

void clearLog() {
  QFile::remove(debugLogPath());
}

// The name holds no data row, so a later failure in the same test function replaces the file of an
// earlier one.
QString explainedWithLog(const QString& why) {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/test-logs");
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1Char('-') +
                       QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(".log");
  QFile kept(folder + QLatin1Char('/') + name);
  if (!QDir().mkpath(folder) || !kept.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      kept.write(logTexts().join(QLatin1Char('\n')).toUtf8() + '\n') < 0)
    return why + QStringLiteral(" (the log could not be kept in ") + kept.fileName() + QLatin1Char(')');
  return why + QStringLiteral(" (the whole log: ") + kept.fileName() + QLatin1Char(')');
}

// With no answer queued it returns 0, and the text is recorded all the same.
int ScriptedDialogs::confirm(const QString& text, const QString&, const QStringList&) {
  messages << text;
  if (confirmAnswers.empty()) return 0;
  const int a = confirmAnswers.front();
  confirmAnswers.pop_front();
  return a;
}

// The other file and folder dialogs draw on this one queue too, so a test pushes its answers in
// the order the program asks, whatever the kind of dialog.
QString ScriptedDialogs::openFile(const QString&, const QString&) {
  if (fileAnswers.empty()) return {};
  const QString a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

QStringList ScriptedDialogs::openFiles(const QString& t, const QString& f) {
  const QString one = openFile(t, f);
  return one.isEmpty() ? QStringList() : QStringList{one};
}

QString ScriptedDialogs::saveFile(const QString& t, const QString&) {
  return openFile(t, {});
}
QString ScriptedDialogs::selectFolder(const QString& t) {
  return openFile(t, {});
}

// Returning false leaves `colour` as the caller passed it.
bool ScriptedDialogs::chooseColor(QColor& colour, const QString&) {
  if (colourAnswers.empty()) return false;
  colour = colourAnswers.front();
  colourAnswers.pop_front();
  return true;
}

// Throwing keeps the promise not to return without ending the test program; the count is raised
// first, so it holds once the exception is caught.
void ScriptedDialogs::quit(int exitCode) {
  ++quits;
  throw QuitRequested{exitCode};
}

// The plain pointer is taken before the ownership moves into Dialogs, and is valid only while
// these dialogs stay installed.
DialogScope::DialogScope() {
  auto d = std::make_unique<ScriptedDialogs>();
  m_dialogs = d.get();
  m_previous = Dialogs::install(std::move(d));
}

// Each scope puts back what it found, so nested scopes must end in the reverse order of their
// making.
DialogScope::~DialogScope() {
  Dialogs::install(std::move(m_previous));
}

}  // namespace testenv
