#include "app/DebugLog.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QtDebug>

#include "platform/Folders.h"

QString shortDate(const QDate& date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

namespace {
QString lineWith(const QString& dateText, const QTime& t, const QString& text) {
  return dateText + QLatin1Char(' ') + QString::number(t.hour()) + QLatin1Char(':') + QString::number(t.minute()) +
         QLatin1Char(':') + QString::number(t.second()) + QStringLiteral(" : ") + text + QStringLiteral("\r\n");
}

// A search writes a line per card: the log stays open between lines, and the
// date's text is made once a day, so a line costs one write and one look at
// the path. The look tells a log that was removed or replaced meanwhile (a
// fresh log at start-up): the next line then opens the one at the path.
struct OpenLog {
  QMutex lock;
  QFile file;
  QString path;
  dev_t device = 0;
  ino_t inode = 0;
  QDate day;
  QString dayText;

  bool stillAtPath(const QString& wanted) const {
    if (!file.isOpen() || wanted != path) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(wanted).constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
  }

  bool reopen(const QString& wanted) {
    file.close();
    path.clear();
    // The folder is the start-up's to make; while it is missing lines are lost.
    if (!QFileInfo(wanted).dir().exists()) return false;
    file.setFileName(wanted);
    const bool created = !file.exists();
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    // The log names the user and the service's answers: the user's only.
    if (created) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0) {
      file.close();
      return false;
    }
    device = st.st_dev;
    inode = st.st_ino;
    path = wanted;
    return true;
  }

  QString lineOf(const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    if (now.date() != day) {
      day = now.date();
      dayText = shortDate(day);
    }
    return lineWith(dayText, now.time(), text);
  }
};

OpenLog& openLog() {
  static OpenLog* log = new OpenLog;  // lines may come until the process ends
  return *log;
}
}  // namespace

QString DebugLogLine(const QDateTime& when, const QString& text) {
  return lineWith(shortDate(when.date()), when.time(), text);
}

QString debugLogPath() {
  const QString folder = Folders::PVXapp();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/PVXDebugLog.txt");
}

QString boundedLogText(const QString& text) {
  if (text.size() <= kMaxLogLineChars) return text;
  qsizetype keep = kMaxLogLineChars;
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + QStringLiteral("... (%1 characters more)").arg(text.size() - keep);
}

void appendDebugLog(const QString& rawText) {
  const QString path = debugLogPath();
  if (path.isEmpty()) return;
  // One line stays readable and the log small, whatever an answer held.
  const QString text = boundedLogText(rawText);
  OpenLog& log = openLog();
  QMutexLocker hold(&log.lock);
  bool written = false;
  if (log.stillAtPath(path) || log.reopen(path)) {
    const QByteArray line = log.lineOf(text).toUtf8();
    written = log.file.write(line) == line.size();
  }
  if (!written) qDebug("Igoring log error");
}
