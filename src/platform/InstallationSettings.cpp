#include "platform/InstallationSettings.h"

#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <mutex>

namespace {
// Read on worker threads too (every exchange looks up its CA bundle): the
// first look loads the file and a reload replaces it whole, both under the
// lock, so that no reader meets a cache half filled or half cleared.
struct Cache {
  std::mutex mutex;
  bool loaded = false;
  QHash<QString, QString> values;
};
Cache& cache() {
  static Cache c;
  return c;
}

QHash<QString, QString> readFile(const QString& path) {
  QHash<QString, QString> values;
  QSettings s(path, QSettings::IniFormat);
  for (const QString& key : s.allKeys()) values.insert(key, s.value(key).toString());
  return values;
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
  QHash<QString, QString> values = readFile(path());
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.values.swap(values);
  c.loaded = true;
}

QString value(const QString& key, const QString& fallback) {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.loaded) {
    c.values = readFile(path());
    c.loaded = true;
  }
  return c.values.value(key, fallback);
}

}  // namespace InstallationSettings
