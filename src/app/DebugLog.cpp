#include "app/DebugLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocale>
#include <QtDebug>
#include <cerrno>
#include <mutex>

#include "platform/Folders.h"
#include "platform/TextCut.h"

QString shortDate(const QDate& date) {
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

namespace {
QString lineWith(const QString& dateText, const QTime& t, const QString& text) {
  return dateText + QLatin1Char(' ') + QString::number(t.hour()) + QLatin1Char(':') +
         QString::number(t.minute()) + QLatin1Char(':') + QString::number(t.second()) +
         QStringLiteral(" : ") + text + QStringLiteral("\r\n");
}

bool isRegularFileAt(const QByteArray& path, struct stat& st) {
  return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The log file, kept open between lines: a search writes a line per card.
// One look at the path per line tells a log that was removed or replaced
// meanwhile (a fresh log at start-up): that line then opens the one that is
// there now. Only a regular file is written: a link is not followed, and a
// pipe or device at the path is left alone, so no line ever waits on it.
class OpenLog {
 public:
  // The whole line in one write, before the call returns: a crash or a kill
  // right after it loses nothing.
  bool append(const QByteArray& path, const QByteArray& line) {
    if (!stillAt(path) && !reopen(path)) return false;
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
      const ssize_t n = ::write(m_fd, data, size_t(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      left -= n;
    }
    return true;
  }

 private:
  bool stillAt(const QByteArray& path) const {
    struct stat st {};
    return m_fd >= 0 && path == m_path && isRegularFileAt(path, st) && st.st_dev == m_device &&
           st.st_ino == m_inode;
  }

  bool reopen(const QByteArray& path) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    // Created readable by the user only: the log names the user and the
    // service's answers. Never waits: a pipe without a reader is refused.
    const int fd = ::open(path.constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return false;
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_path = path;
    return true;
  }

  int m_fd = -1;
  QByteArray m_path;
  dev_t m_device = 0;
  ino_t m_inode = 0;
};

// Lines may come from any thread; each is stamped and written under one lock,
// so lines never interleave and stay in call order.
class Logger {
 public:
  void append(const QByteArray& path, const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (now.date() != m_day) {
      m_day = now.date();
      m_dayText = shortDate(m_day);
    }
    if (!m_file.append(path, lineWith(m_dayText, now.time(), text).toUtf8())) qDebug("Igoring log error");
  }

 private:
  std::mutex m_mutex;
  OpenLog m_file;
  QDate m_day;
  QString m_dayText;
};

Logger& logger() {
  // Never destroyed: lines may come from any thread until the process ends.
  static Logger* const instance = new Logger;
  return *instance;
}

}  // namespace

QString DebugLogLine(const QDateTime& when, const QString& text) {
  return lineWith(shortDate(when.date()), when.time(), text);
}

QString debugLogPath() {
  const QString folder = Folders::PVXapp();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/PVXDebugLog.txt");
}

QString escapedLogText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Line breaks and tabs stay: a text with a line break spans lines.
    const bool control = (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t') || (u >= 0x7F && u <= 0x9F);
    if (!control) {
      out += c;
      continue;
    }
    static const char kHex[] = "0123456789ABCDEF";
    out += QLatin1String("\\x");
    out += QLatin1Char(kHex[u >> 4]);
    out += QLatin1Char(kHex[u & 15]);
  }
  return out;
}

QString boundedLogText(const QString& text) {
  if (text.size() <= kMaxLogLineChars) return escapedLogText(text);
  const QString kept = textcut::toChars(text, kMaxLogLineChars);
  return escapedLogText(kept) + QStringLiteral("... (%1 characters more)").arg(text.size() - kept.size());
}

void appendDebugLog(const QString& rawText) {
  const QString path = debugLogPath();
  if (path.isEmpty()) return;
  // One line stays readable and the log small, whatever an answer held. A
  // missing folder is the start-up's to make: the open fails meanwhile.
  logger().append(QFile::encodeName(path), boundedLogText(rawText));
}

void removeDebugLog() {
  const QByteArray path = QFile::encodeName(debugLogPath());
  struct stat st {};
  if (!path.isEmpty() && isRegularFileAt(path, st)) ::unlink(path.constData());
}
