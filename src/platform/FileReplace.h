#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

// Replacing a file whole. The new bytes go to a temporary file beside it,
// written without a buffer so that a full disk or a size limit shows at the
// write that meets it, then are forced to the disk; only then is the
// temporary file put in the old one's place. On any failure the temporary
// file is dropped and the old file stays as it was.
namespace filereplace {

class Replacement {
 public:
  explicit Replacement(const QString& path);
  // Drops the temporary file unless commit() succeeded.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Creates the temporary file; a file of personal data is given its
  // permissions here, before any byte is in it.
  bool open(QFileDevice::Permissions permissions = {});
  // Where a writer streams its bytes; each write goes to the disk at once.
  QFileDevice* device() { return &m_file; }
  // All the bytes or a failure.
  bool write(const QByteArray& bytes);
  // Marks the replacement failed (a writer of the device gave up).
  void abandon();
  // Checks that every byte reached the disk and puts the file in place.
  bool commit();
  // What went wrong, as the system says it ("No space left on device").
  QString errorString() const { return m_error; }

 private:
  bool fail(const QString& why);

  QSaveFile m_file;
  QString m_error;
  bool m_failed = false;
  bool m_done = false;
};

// Replaces the file at path with bytes; false with *error when it could
// not, the old file then left whole.
bool replaceWith(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {},
                 QString* error = nullptr);

}  // namespace filereplace
