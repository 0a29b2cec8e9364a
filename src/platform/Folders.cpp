#include "platform/Folders.h"

#include <QCoreApplication>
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
  return base.isEmpty() ? QString() : base + QStringLiteral("/PVXapp");
}

QString documents() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString certificates() { return documents() + QStringLiteral("/Tessivo/Certificates"); }

QString resources() {
  if (!resourcesOverride().isEmpty()) return resourcesOverride();
  const QString env = qEnvironmentVariable("TESSIVO_RESOURCES");
  if (!env.isEmpty()) return env;
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(" Resources");
}

void setResourcesOverride(const QString& path) { resourcesOverride() = path; }

}  // namespace Folders
