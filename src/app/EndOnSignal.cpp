#include "app/EndOnSignal.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#include "platform/Exceptions.h"

namespace endonsignal {

namespace {
int s_pipe[2] = {-1, -1};
volatile sig_atomic_t s_caught = 0;

// Async-signal-safe only: a flag, a write, and for the second signal the
// default action.
void onSignal(int signal) {
  if (s_caught) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  s_caught = 1;
  const char byte = char(signal);
  const ssize_t written = ::write(s_pipe[1], &byte, 1);
  (void)written;
}
}  // namespace

void install() {
  if (s_pipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
    char byte = 0;
    while (::read(s_pipe[0], &byte, 1) > 0) {
    }
    notifier->setEnabled(false);
    // As closing the window: it saves the preferences (not during the
    // start-up), and the quit ends every wait and loop underneath, the
    // start-up's too.
    QApplication::closeAllWindows();
    throw QuitRequested{0};
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace endonsignal
