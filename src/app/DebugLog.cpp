#include "app/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtDebug>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Folders.h"

QString shortDate(const QDate& date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

QString DebugLogLine(const QDateTime& when, const QString& text) {
  const QTime t = when.time();
  return shortDate(when.date()) + QLatin1Char(' ') + QString::number(t.hour()) + QLatin1Char(':') +
         QString::number(t.minute()) + QLatin1Char(':') + QString::number(t.second()) +
         QStringLiteral(" : ") + text + QStringLiteral("\r\n");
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

namespace {

// Appends lines on a thread of its own, in the order they were logged: a
// busy disk can hold one small append for a second, and the window must not
// stand still meanwhile. Lines still queued at exit are written first.
class LogWriter {
 public:
  ~LogWriter() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  void add(const QString& path, QByteArray line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back({path, std::move(line)});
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
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_stopping || !m_lines.empty(); });
      if (m_lines.empty()) return;
      const Line line = std::move(m_lines.front());
      m_lines.pop_front();
      lock.unlock();
      write(line);
      lock.lock();
      ++m_written;
      m_done.notify_all();
    }
  }

  static void write(const Line& line) {
    bool written = false;
    QFile f(line.path);
    const bool created = !f.exists();
    if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
      // The log names the user and the service's answers: the user's only.
      if (created) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      written = f.write(line.bytes) == line.bytes.size();
      f.close();
    }
    if (!written) qDebug("Igoring log error");
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  std::deque<Line> m_lines;
  quint64 m_queued = 0, m_written = 0;
  bool m_stopping = false;
  std::thread m_thread;
};

LogWriter& logWriter() {
  static LogWriter writer;
  return writer;
}

}  // namespace

void appendDebugLog(const QString& rawText) {
  const QString path = debugLogPath();
  if (path.isEmpty()) return;
  // One line stays readable and the log small, whatever an answer held.
  const QString text = boundedLogText(rawText);
  // The folder is the start-up's to make; while it is missing lines are lost.
  if (!QFileInfo(path).dir().exists()) {
    qDebug("Igoring log error");
    return;
  }
  logWriter().add(path, DebugLogLine(QDateTime::currentDateTime(), text).toUtf8());
}

void flushDebugLog() { logWriter().flush(); }
