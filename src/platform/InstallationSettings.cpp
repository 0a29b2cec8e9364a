#include "platform/InstallationSettings.h"

#include <QHash>
#include <QSettings>
#include <QStandardPaths>

namespace {
struct Cache {
  bool loaded = false;
  QHash<QString, QString> values;
};
Cache& cache() {
  static Cache c;
  return c;
}
}  // namespace

namespace InstallationSettings {

QString path() {
  const QString env = qEnvironmentVariable("TESSIVO_SETTINGS");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Tessivo/tessivo.ini");
}

void reload() {
  Cache& c = cache();
  c.values.clear();
  QSettings s(path(), QSettings::IniFormat);
  for (const QString& key : s.allKeys()) c.values.insert(key, s.value(key).toString());
  c.loaded = true;
}

QString value(const QString& key, const QString& fallback) {
  if (!cache().loaded) reload();
  return cache().values.value(key, fallback);
}

}  // namespace InstallationSettings
