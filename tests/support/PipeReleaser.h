#pragma once
// A reader that blocks on opening a named pipe never returns. While one
// lives, this opens the pipe's writing end now and then (possible only
// while a reader waits) and closes it at once, so the reader gets an empty
// file: a fault then shows as a failed comparison rather than a hung test.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

class PipeReleaser {
 public:
  explicit PipeReleaser(const QString& pipe, int everyMs = 3000)
      : m_path(QFile::encodeName(pipe)), m_thread([this, everyMs] {
          while (!m_stop) {
            for (int waited = 0; waited < everyMs && !m_stop; waited += 50)
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              ++m_released;
              ::close(fd);
            }
          }
        }) {}
  ~PipeReleaser() {
    m_stop = true;
    m_thread.join();
  }
  // How many times a reader was found waiting.
  int released() const { return m_released; }

 private:
  QByteArray m_path;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_released{0};
  std::thread m_thread;
};
