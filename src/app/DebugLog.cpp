#include "app/DebugLog.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtDebug>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Folders.h"
#include "platform/JsonParse.h"

QString shortDate(const QDate& date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

namespace {
QString lineWith(const QString& dateText, const QTime& t, const QString& text) {
  return dateText + QLatin1Char(' ') + QString::number(t.hour()) + QLatin1Char(':') + QString::number(t.minute()) +
         QLatin1Char(':') + QString::number(t.second()) + QStringLiteral(" : ") + text + QStringLiteral("\r\n");
}

// The log file, kept open between lines: a search writes a line per card.
// One look at the path per line tells a log that was removed or replaced
// meanwhile (a fresh log at start-up): the next line then opens the one
// that is there now.
class OpenLog {
 public:
  bool append(const QString& wanted, const QByteArray& line) {
    if (!stillAt(wanted) && !reopen(wanted)) return false;
    return m_file.write(line) == line.size();
  }

 private:
  bool stillAt(const QString& wanted) const {
    if (!m_file.isOpen() || wanted != m_path) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(wanted).constData(), &st) == 0 && st.st_dev == m_device &&
           st.st_ino == m_inode;
  }

  bool reopen(const QString& wanted) {
    m_file.close();
    m_path.clear();
    m_file.setFileName(wanted);
    const bool created = !m_file.exists();
    if (!m_file.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    // The log names the user and the service's answers: the user's only.
    if (created) m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct stat st {};
    if (::fstat(m_file.handle(), &st) != 0) {
      m_file.close();
      return false;
    }
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_path = wanted;
    return true;
  }

  QFile m_file;
  QString m_path;
  dev_t m_device = 0;
  ino_t m_inode = 0;
};

// Appends lines on a thread of its own, in the order they were logged: a
// busy disk can hold one small append for a second, and the window must not
// stand still meanwhile.
class LogWriter {
 public:
  // The line is stamped now, on the caller's thread; the date's text is
  // made once a day.
  void add(const QString& path, const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (now.date() != m_day) {
      m_day = now.date();
      m_dayText = shortDate(m_day);
    }
    m_lines.push_back({path, lineWith(m_dayText, now.time(), text).toUtf8()});
    ++m_queued;
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    m_wake.notify_all();
  }

  void flush() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const quint64 target = m_queued;
    m_done.wait(lock, [&] { return m_written >= target; });
  }

 private:
  struct Line {
    QString path;
    QByteArray bytes;
  };

  void run() {
    OpenLog file;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return !m_lines.empty(); });
      const Line line = std::move(m_lines.front());
      m_lines.pop_front();
      lock.unlock();
      if (!file.append(line.path, line.bytes)) qDebug("Igoring log error");
      lock.lock();
      ++m_written;
      m_done.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  std::deque<Line> m_lines;
  quint64 m_queued = 0, m_written = 0;
  QDate m_day;
  QString m_dayText;
  std::thread m_thread;
};

LogWriter& logWriter() {
  // Never destroyed: lines may come from any thread until the process ends.
  // Those queued by its exit are written first.
  static LogWriter* const writer = [] {
    auto* w = new LogWriter;
    std::atexit([] { logWriter().flush(); });
    return w;
  }();
  return *writer;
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
  const QString kept = jsonparse::cut(text, kMaxLogLineChars);
  return kept + QStringLiteral("... (%1 characters more)").arg(text.size() - kept.size());
}

void appendDebugLog(const QString& rawText) {
  const QString path = debugLogPath();
  if (path.isEmpty()) return;
  // The folder is the start-up's to make; while it is missing lines are lost.
  if (!QFileInfo(path).dir().exists()) {
    qDebug("Igoring log error");
    return;
  }
  // One line stays readable and the log small, whatever an answer held.
  logWriter().add(path, boundedLogText(rawText));
}

void flushDebugLog() { logWriter().flush(); }
