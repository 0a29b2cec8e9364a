#pragma once
// Resident memory of this process as Linux reports it, for tests that bound
// what one step may take.
#include <QByteArray>
#include <QFile>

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

// How far the peak rose above the size at the watch's making, in MB; -1
// where the peak could not be lowered first, so that nothing is known.
class PeakWatch {
 public:
  PeakWatch() : m_measured(resetPeak()), m_beforeKb(statusKb("VmRSS")) {}
  qint64 grownMb() const { return m_measured ? (statusKb("VmHWM") - m_beforeKb) / 1024 : -1; }

 private:
  bool m_measured;
  qint64 m_beforeKb;
};

}  // namespace procmemory
