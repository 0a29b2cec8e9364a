/*
 * Simulates input and service timing for tests by polling short timers on the main event loop.
 * HeldKey works out from its clock which key events have come due and queues them through
 * queueKey, while PressesSeen, given that same clock, notes when the presses reach a window, so
 * the two lists can be compared. SlowSearches keeps search requests held in the fake service and
 * lets them go by age. All of this needs a running event loop, and start() must come before
 * letGo(), which reads the clock.
 */
#include "support/HeldKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

#include "support/Journey.h"

namespace journey {

namespace {
const QString kSearches = QStringLiteral("/pvx/images");
}

HeldKey::HeldKey(Qt::Key key, int holdMs) : m_key(key), m_holdMs(holdMs) {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(5);
  connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void HeldKey::start() {
  m_clock.start();
  queue(QEvent::KeyPress, false);
  m_timer.start();
}

void HeldKey::letGo() {
  // Can shorten the hold but not lengthen it: with 600 ms planned, a call at 300 makes it 300, and
  // a call at 700 leaves 600.
  m_holdMs = int(qMin<qint64>(m_holdMs, m_clock.elapsed()));
}

// The keyboard repeats on its own clock: every repeat that has come due
// since the last look is queued, in order, then the release when due.
void HeldKey::tick() {
  const qint64 now = m_clock.elapsed();
  // A late tick catches up. With a hold of 600 ms and a first look at 590, the repeats due at 500,
  // 540 and 580 are queued together; the release waits for 600.
  for (; m_nextRepeat < m_holdMs && m_nextRepeat <= now; m_nextRepeat += kRepeatMs) {
    queue(QEvent::KeyRelease, true);
    queue(QEvent::KeyPress, true);
  }
  if (now < m_holdMs) return;
  m_timer.stop();
  queue(QEvent::KeyRelease, false);
  m_releasedAt = now;
}

void HeldKey::queue(QEvent::Type type, bool repeat) {
  if (type == QEvent::KeyPress) m_sent << m_clock.elapsed();
  if (!queueKey(type, m_key, repeat)) m_allQueued = false;
}

PressesSeen::PressesSeen(Qt::Key key, const QElapsedTimer& clock) : m_key(key), m_clock(clock) {
  qApp->installEventFilter(this);
}

PressesSeen::~PressesSeen() {
  qApp->removeEventFilter(this);
}

bool PressesSeen::eventFilter(QObject* o, QEvent* e) {
  // Once per press: when it reaches its window.
  if (e->type() == QEvent::KeyPress && o->isWindowType() && static_cast<QKeyEvent*>(e)->key() == m_key)
    at << m_clock.elapsed();
  // The filter just listens; returning true would keep the press from the program.
  return false;
}

SlowSearches::SlowSearches(fakeservice::FakeService& fake, int answerAfterMs) : m_fake(fake) {
  m_fake.setFault(kSearches, fakeservice::Fault::hold());
  m_timer.setInterval(5);
  connect(&m_timer, &QTimer::timeout, this, [this, answerAfterMs] {
    if (m_fake.held(kSearches) == 0) {
      m_since.invalidate();
      return;
    }
    if (!m_since.isValid()) m_since.start();
    if (m_since.elapsed() < answerAfterMs) return;
    // Lets go whatever is held, so a search that came in after the oldest one is answered sooner
    // than the full delay.
    m_fake.release(kSearches);
    m_since.invalidate();
  });
  m_timer.start();
}

SlowSearches::~SlowSearches() {
  m_fake.clearFault(kSearches);
}

int openDescriptors() {
  return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

}  // namespace journey
