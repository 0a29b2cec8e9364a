#pragma once
// Resident memory of this process as Linux reports it, for tests that bound
// what one step may take.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <optional>

namespace procmemory {

// A "/proc/self/status" figure in kB ("VmRSS", "VmHWM"); 0 when unknown.
inline qint64 statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// Lowers the peak (VmHWM) to the present size; false where that cannot be done.
inline bool resetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// How far the peak rose above the size at the watch's making, in MB.
class PeakWatch {
 public:
  PeakWatch() : m_reset(resetPeak()), m_beforeKb(statusKb("VmRSS")) {}
  // Nothing, with the reason in `why`, where the peak was not lowered
  // first or a figure is missing: then nothing is known of the step.
  std::optional<qint64> grownMb(QString* why = nullptr) const {
    const qint64 peakKb = statusKb("VmHWM");
    QString reason;
    if (!m_reset)
      reason = QStringLiteral("/proc/self/clear_refs could not be written, so the peak was not lowered");
    else if (m_beforeKb <= 0 || peakKb <= 0)
      reason = QStringLiteral("/proc/self/status has no VmRSS or VmHWM");
    if (!reason.isEmpty()) {
      if (why) *why = reason;
      return std::nullopt;
    }
    return (peakKb - m_beforeKb) / 1024;
  }

 private:
  bool m_reset;
  qint64 m_beforeKb;
};

}  // namespace procmemory

// Checks that the watch's peak grew by less than `limitMb` MB; skips the rest
// of the test, saying why, where the peak cannot be measured: a bound that
// was not measured must not pass.
#define PROCMEMORY_VERIFY_GROWN_BELOW(watch, limitMb)                                                    \
  do {                                                                                                   \
    QString procmemoryWhy_;                                                                              \
    const std::optional<qint64> procmemoryGrown_ = (watch).grownMb(&procmemoryWhy_);                     \
    if (!procmemoryGrown_) QSKIP(qPrintable(QStringLiteral("memory not measured: ") + procmemoryWhy_));  \
    QVERIFY2(*procmemoryGrown_ < (limitMb), qPrintable(QStringLiteral("%1 MB").arg(*procmemoryGrown_))); \
  } while (false)
