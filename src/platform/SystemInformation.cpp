/*
 * Gathers facts about the machine and the account from Qt and POSIX calls, asked afresh on each
 * call with nothing stored here.
 */
#include "platform/SystemInformation.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <QThread>

namespace SystemInformation {

QString ComputerName() {
  return QSysInfo::machineHostName();
}

QString OSName() {
  return QSysInfo::prettyProductName();
}

QString OSVersionString() {
  return QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
}

QString UserName() {
  // The account's name as the system gives it, blanks kept.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
  // Reached when the user database gives no name for the account.
  return qEnvironmentVariable("USER");
}

double PhysicalRAM() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  // Multiplied as doubles, since the product may not fit a 32-bit long; 0 means unknown.
  return pages > 0 && size > 0 ? double(pages) * double(size) : 0.0;
}

int ProcessorCount(int) {
  return QThread::idealThreadCount();
}

}  // namespace SystemInformation
