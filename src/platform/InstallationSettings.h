#pragma once
#include <QString>
#include <QVariant>

// The installation's settings: service and cloud addresses, key pairs, the CA
// bundle. Read from the INI file named by TESSIVO_SETTINGS, else
// <config>/Tessivo/tessivo.ini. The program never writes it and never logs
// the secrets it holds.
namespace InstallationSettings {
QString path();
QString value(const QString& key, const QString& fallback = {});
// Re-reads the file; tests call it after changing TESSIVO_SETTINGS.
void reload();
}  // namespace InstallationSettings
