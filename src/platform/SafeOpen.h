#pragma once
// Opening files that come from outside (a list's rows, a chosen picture)
// without being led astray: a named pipe would hold open() until someone
// writes into it, a link can be put where a file was, and a folder can be
// swapped for a link to another one between two looks at it.
#include <QFile>
#include <QString>
#include <memory>

namespace safeopen {

// Opens a file for reading without waiting (O_NONBLOCK, cleared once the
// file is known to be regular). -1 with *problem otherwise: "the file was not
// found", "not a file" (a pipe, a device, a folder), "the file is a link"
// (with noFollow), "The file cannot be opened".
int openRegular(const QString& path, QString* problem, bool noFollow = false);
// The same into file, which then owns the descriptor: false with *problem.
bool openRegular(QFile& file, const QString& path, QString* problem,
                 QIODevice::OpenMode mode = QIODevice::ReadOnly);
// The problem says that something other than a regular file stands there.
bool isNotAFile(const QString& problem);

// Why a file may not be read as a picture the person chose: empty for a
// regular file. The file is opened as openRegular does and closed again.
QString regularFileProblem(const QString& path);

// A folder held open from the moment it was pinned: its files are opened
// relative to it, so the folder renamed or swapped for a link later still
// gives its own files and nothing from elsewhere.
class PinnedFolder {
 public:
  // nullptr with *problem when the folder cannot be opened.
  static std::shared_ptr<PinnedFolder> pin(const QString& path, QString* problem);
  ~PinnedFolder();
  PinnedFolder(const PinnedFolder&) = delete;
  PinnedFolder& operator=(const PinnedFolder&) = delete;

  const QString& path() const { return m_path; }
  // Opens the file of this name inside the folder, for reading. Refused with
  // -1 and *problem: a name with a folder part ("not a file of the list's
  // folder"), a link ("the file is a link"), no such file ("the file was not
  // found") and anything but a regular file ("not a file").
  int openFile(const QString& name, QString* problem) const;
  // The same check, the file closed again: empty when it may be read.
  QString fileProblem(const QString& name) const;

 private:
  PinnedFolder(int fd, const QString& path) : m_fd(fd), m_path(path) {}
  int m_fd;
  QString m_path;
};

// A name the kernel resolves to an opened file ("/proc/self/fd/7"), for a
// library that wants a file name and must read exactly that file.
QString openedFileName(int fd);

}  // namespace safeopen
