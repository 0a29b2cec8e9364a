#pragma once
// A key held down as the window system delivers it, when its presses reach
// the program, a service that answers each search slowly, and the
// descriptors the process holds: for the journeys and the benchmark of
// held keys.
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "fakeservice/FakeService.h"

namespace journey {

// A key held down: the press, after the repeat delay a release and a press
// marked as repeats at the repeat rate, and at last the release. Each event
// is queued in the window system's queue when it comes due, whatever the
// program is doing then; `sent` keeps when each press was queued.
class HeldKey : public QObject {
 public:
  HeldKey(Qt::Key key, int holdMs);
  void start();
  // Let go before the time held: the release is queued at the next tick.
  void letGo();
  bool released() const { return m_releasedAt >= 0; }
  qint64 releasedAt() const { return m_releasedAt; }
  const QList<qint64>& sent() const { return m_sent; }
  const QElapsedTimer& clock() const { return m_clock; }
  // Every event went into the queue (none was refused).
  bool allQueued() const { return m_allQueued; }

 private:
  static constexpr int kDelayMs = 500;
  static constexpr int kRepeatMs = 40;
  void tick();
  void queue(QEvent::Type type, bool repeat);
  Qt::Key m_key;
  int m_holdMs;
  QTimer m_timer;
  QElapsedTimer m_clock;
  QList<qint64> m_sent;
  qint64 m_releasedAt = -1;
  qint64 m_nextRepeat = kDelayMs;
  bool m_allQueued = true;
};

// When each press of a key reached the program, on the given clock.
class PressesSeen : public QObject {
 public:
  PressesSeen(Qt::Key key, const QElapsedTimer& clock);
  ~PressesSeen() override;
  QList<qint64> at;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  Qt::Key m_key;
  const QElapsedTimer& m_clock;
};

// A service that answers each search after about `answerAfterMs`: the held
// requests are let go once the oldest has waited that long. The fault goes
// with the object.
class SlowSearches : public QObject {
 public:
  SlowSearches(fakeservice::FakeService& fake, int answerAfterMs);
  ~SlowSearches() override;

 private:
  fakeservice::FakeService& m_fake;
  QTimer m_timer;
  QElapsedTimer m_since;
};

// How many descriptors the process has open now.
int openDescriptors();

}  // namespace journey
