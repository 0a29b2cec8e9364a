#include "app/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtDebug>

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

void appendDebugLog(const QString& rawText) {
  const QString path = debugLogPath();
  if (path.isEmpty()) return;
  // One line stays readable and the log small, whatever an answer held.
  const QString text = boundedLogText(rawText);
  // The folder is the start-up's to make; while it is missing lines are lost.
  bool written = false;
  if (QFileInfo(path).dir().exists()) {
    QFile f(path);
    const bool created = !f.exists();
    if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
      // The log names the user and the service's answers: the user's only.
      if (created) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      const QByteArray line = DebugLogLine(QDateTime::currentDateTime(), text).toUtf8();
      written = f.write(line) == line.size();
      f.close();
    }
  }
  if (!written) qDebug("Igoring log error");
}
