#include "platform/FileReplace.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace filereplace {

Replacement::Replacement(const QString& path) : m_file(path) {}

Replacement::~Replacement() {
  if (!m_done && m_file.isOpen()) m_file.cancelWriting();
}

bool Replacement::fail(const QString& why) {
  if (m_error.isEmpty()) m_error = why.isEmpty() ? QStringLiteral("the file was not written whole") : why;
  m_failed = true;
  if (m_file.isOpen()) m_file.cancelWriting();
  return false;
}

bool Replacement::open(QFileDevice::Permissions permissions) {
  // Unbuffered: a buffered write reports every byte taken and meets the
  // full disk only when the file is closed, too late to keep the old one.
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(m_file.errorString());
  if (permissions && !m_file.setPermissions(permissions))
    return fail(QStringLiteral("its permissions cannot be set: ") + m_file.errorString());
  return true;
}

bool Replacement::write(const QByteArray& bytes) {
  if (m_failed || !m_file.isOpen()) return false;
  if (m_file.write(bytes) != bytes.size()) return fail(m_file.errorString());
  return true;
}

void Replacement::abandon() {
  fail(QStringLiteral("the file was not written whole"));
}

bool Replacement::commit() {
  if (m_failed || !m_file.isOpen()) return fail(QStringLiteral("the file was not written whole"));
  if (!m_file.flush() || m_file.error() != QFileDevice::NoError) return fail(m_file.errorString());
  // A file system may take the bytes now and find no room for them later:
  // the data must be on the disk before the old file goes.
  if (::fsync(m_file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
  if (!m_file.commit()) {
    m_failed = true;
    m_error = m_file.errorString();
    return false;
  }
  m_done = true;
  return true;
}

bool replaceWith(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
                 QString* error) {
  Replacement file(path);
  const bool ok = file.open(permissions) && file.write(bytes) && file.commit();
  if (!ok && error) *error = file.errorString();
  return ok;
}

}  // namespace filereplace
