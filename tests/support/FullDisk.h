#pragma once
// A folder on a full file system. Where the system lets the test mount one
// (root, or a mount namespace), a tmpfs of a few pages is mounted on a
// temporary folder and filled; elsewhere the files this process writes are
// held to a few bytes (RLIMIT_FSIZE, its signal ignored) while the action
// runs. Either way a write past the space fails as a full disk's does.
#include <sys/mount.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <utility>

class FullDisk {
 public:
  FullDisk() {
    if (!m_dir.isValid()) return;
    const QByteArray where = QFile::encodeName(m_dir.path());
    // TESSIVO_FULL_DISK_BY_LIMIT=1 tries the limit where a mount would work.
    if (qEnvironmentVariableIntValue("TESSIVO_FULL_DISK_BY_LIMIT") == 1) return;
    m_mounted =
        ::mount("tessivo-full", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
  }
  ~FullDisk() {
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool isValid() const { return m_dir.isValid(); }
  bool mounted() const { return m_mounted; }
  QString filePath(const QString& name) const { return m_dir.filePath(name); }

  // Runs the action with no room left: the files put there before it stay.
  template <typename F>
  auto whileFull(F action) -> decltype(action()) {
    if (m_mounted) {
      fill();
      auto result = action();
      QFile::remove(filePath(QStringLiteral(".filler")));
      return result;
    }
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = before;
    tight.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &tight);
    auto result = action();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    return result;
  }

 private:
  // Writes a filler file until the file system refuses more.
  void fill() {
    QFile filler(filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
  }

  QTemporaryDir m_dir;
  bool m_mounted = false;
};
