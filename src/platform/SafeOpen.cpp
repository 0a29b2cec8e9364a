/*
 * Opens files for reading in two steps: open without blocking, then look at the descriptor itself
 * and keep it only for a regular file. The free functions take a path; PinnedFolder takes a bare
 * name and resolves it against the folder descriptor it holds. Both ways end in keepIfRegular,
 * which closes what it refuses. regularFileProblem and fileProblem run the same open only to learn
 * the problem text.
 */
#include "platform/SafeOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace safeopen {

namespace {
const QString kNotFound = QStringLiteral("the file was not found");
const QString kNotAFile = QStringLiteral("not a file");
const QString kLink = QStringLiteral("the file is a link");
const QString kCannotOpen = QStringLiteral("The file cannot be opened");

QString openProblem(int error) {
  if (error == ENOENT) return kNotFound;
  // With O_NOFOLLOW, open fails with ELOOP when the last part of the path is a link.
  if (error == ELOOP) return kLink;
  return kCannotOpen;
}

// A regular file, put back to blocking reads; -1 (closed) otherwise.
int keepIfRegular(int fd, struct stat* st, QString* problem) {
  // Asks the descriptor, not the path, so a file swapped in after the open cannot change the
  // answer.
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    if (problem) *problem = kNotAFile;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The name goes to openat: a slash could lead out of the folder, and a zero character would end
// the C string early.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
}  // namespace

int openRegular(const QString& path, QString* problem, bool noFollow) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
  if (fd < 0) {
    if (problem) *problem = openProblem(errno);
    return -1;
  }
  struct stat st {};
  return keepIfRegular(fd, &st, problem);
}

bool openRegular(QFile& file, const QString& path, QString* problem, QIODevice::OpenMode mode) {
  const int fd = openRegular(path, problem);
  if (fd < 0) return false;
  // Once this succeeds, file closes the descriptor; when it fails, the descriptor is still ours
  // and is closed below.
  if (file.open(fd, mode, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  if (problem) *problem = kCannotOpen;
  return false;
}

// Compares the whole text, so pass the problem as it was given, with nothing added.
bool isNotAFile(const QString& problem) {
  return problem == kNotAFile;
}

QString regularFileProblem(const QString& path) {
  QString problem;
  const int fd = openRegular(path, &problem);
  if (fd >= 0) ::close(fd);
  return problem;
}

std::shared_ptr<PinnedFolder> PinnedFolder::pin(const QString& path, QString* problem) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (problem) *problem = QStringLiteral("The folder cannot be opened: ") + path;
    return nullptr;
  }
  return std::shared_ptr<PinnedFolder>(new PinnedFolder(fd, path));
}

PinnedFolder::~PinnedFolder() {
  ::close(m_fd);
}

int PinnedFolder::openFile(const QString& name, QString* problem) const {
  if (!isPlainName(name)) {
    if (problem) *problem = QStringLiteral("not a file of the list's folder");
    return -1;
  }
  const int fd =
      ::openat(m_fd, QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (problem) *problem = openProblem(errno);
    return -1;
  }
  // Opened without following a link, as a regular file, and read and sent
  // through this one descriptor: what is read is what was checked. A second
  // name of the file (a hard-linked backup) or another owner (a share with
  // mapped owners) changes nothing of that.
  struct stat st {};
  return keepIfRegular(fd, &st, problem);
}

QString PinnedFolder::fileProblem(const QString& name) const {
  QString problem;
  const int fd = openFile(name, &problem);
  if (fd >= 0) ::close(fd);
  return problem;
}

// The name holds only while fd stays open, and only within this process.
QString openedFileName(int fd) {
  return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

}  // namespace safeopen
