/*
 * Works out the program's folder paths afresh on each call, some built on others: PVXapp() extends
 * applicationData(), certificates() extends documents(). resources() takes the first that is set
 * of the override and the environment variable, else a folder beside the executable. Only
 * makePrivateFolder() creates anything.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& resourcesOverride() {
  static QString path;
  return path;
}
}  // namespace

namespace Folders {

QString applicationData() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString PVXapp() {
  const QString base = applicationData();
  // An unknown base stays empty, or the result would be "/PVXapp" at the root of the file system.
  return base.isEmpty() ? QString() : base + QStringLiteral("/PVXapp");
}

QString documents() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString certificates() {
  return documents() + QStringLiteral("/Tessivo/Certificates");
}

QString resources() {
  // Setting an empty override therefore switches it off again.
  if (!resourcesOverride().isEmpty()) return resourcesOverride();
  const QString env = qEnvironmentVariable("TESSIVO_RESOURCES");
  if (!env.isEmpty()) return env;
  // Also before the application object exists (the splash pictures are
  // read that early); the system names the running program the same way.
  const QFileInfo exe(QCoreApplication::instance()
                          ? QCoreApplication::applicationFilePath()
                          : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
  // Only the last suffix is dropped: "/opt/x/tool.bin" gives "/opt/x/tool Resources".
  return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(" Resources");
}

void setResourcesOverride(const QString& path) {
  resourcesOverride() = path;
}

bool makePrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  // A folder that already exists keeps the permissions it has.
  if (QFileInfo(path).isDir()) return true;
  if (!QDir().mkpath(path)) return false;
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

}  // namespace Folders
