#include "platform/FieldLeaving.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPointer>
#include <vector>

#include "platform/BlockingWait.h"

namespace fieldleaving {

namespace {

class LeaveWatch : public QObject {
 public:
  QHash<const QObject*, Qt::FocusReason> reasons;

 protected:
  bool eventFilter(QObject* field, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) reasons.insert(field, static_cast<QFocusEvent*>(e)->reason());
    return false;
  }
};

LeaveWatch& leaveWatch() {
  static auto* w = new LeaveWatch;
  return *w;
}

class PressWatch : public QObject {
 public:
  void add(QObject* context, std::function<void()> work) {
    if (m_jobs.empty()) {
      QCoreApplication::instance()->installEventFilter(this);
      // A control that takes the keyboard itself as it is pressed has had
      // its press already, and no other comes: the work then runs once the
      // events already waiting are done, and no wait that blocks the
      // window is open.
      BlockingWait::runWhenNoneOpen(this, [this] { runJobs(); });
    }
    m_jobs.push_back({QPointer<QObject>(context), std::move(work)});
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    // The window gets the press before the keyboard moves; the control after.
    if (e->type() != QEvent::MouseButtonPress || !e->spontaneous() || !receiver->isWidgetType() ||
        m_jobs.empty())
      return false;
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::sendEvent(receiver, e);
    // Delivered, and passed on to the parents by that delivery if need be.
    e->setAccepted(true);
    runJobs();
    return true;
  }

 private:
  struct Job {
    QPointer<QObject> context;
    std::function<void()> work;
  };

  void runJobs() {
    QCoreApplication::instance()->removeEventFilter(this);
    std::vector<Job> jobs;
    jobs.swap(m_jobs);
    for (Job& job : jobs)
      if (job.context) job.work();
  }

  std::vector<Job> m_jobs;
};

PressWatch& pressWatch() {
  static auto* w = new PressWatch;
  return *w;
}

}  // namespace

void watch(QObject* field) {
  field->installEventFilter(&leaveWatch());
  QObject::connect(field, &QObject::destroyed, &leaveWatch(),
                   [field] { leaveWatch().reasons.remove(field); });
}

std::optional<Qt::FocusReason> reason(const QObject* field) {
  const auto found = leaveWatch().reasons.constFind(field);
  if (found == leaveWatch().reasons.constEnd()) return std::nullopt;
  return *found;
}

void runAfterClick(Qt::FocusReason reason, QObject* context, std::function<void()> work) {
  if (reason != Qt::MouseFocusReason) {
    work();
    return;
  }
  pressWatch().add(context, std::move(work));
}

}  // namespace fieldleaving
