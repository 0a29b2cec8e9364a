#pragma once
// Shared set-up of the service tests that drive the main window against the
// fake service: the fake started and named in the installation settings.
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTest>

#include "app/App.h"
#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "platform/InstallationSettings.h"
#include "service/ServiceCall.h"
#include "support/TestEnv.h"

namespace servicewindow {

// Time-outs run at a twentieth.
constexpr double kTimeScale = 0.05;

inline bool start(fakeservice::FakeService& fake) {
  QString error;
  if (!fake.start(&error)) {
    qWarning("fake service: %s", qPrintable(error));
    return false;
  }
  if (!fake.settingsIni(InstallationSettings::path())) return false;
  InstallationSettings::reload();
  setServiceTimeScale(kTimeScale);
  QDir().mkpath(Folders::PVXapp());
  return true;
}

inline W_Main& window() {
  return W_Main::instance();
}

// The publisher pop-up as a login leaves it: "All" and the fake's three
// publishers, with the given row selected (-1: none). Raises no change.
inline void setPublishers(W_Main& w, int selected) {
  const bool booting = App::instance().BootFlag;
  App::instance().BootFlag = true;  // the publisher change handler stays out of it
  PopupMenu& p = *w.PopupMenu_Publishers;
  p.RemoveAllRows();
  p.AddRow(QStringLiteral("All"), QString());
  p.AddRow(QStringLiteral("Tessivo Editions"), 1);
  p.AddRow(QStringLiteral("Northlight Gallery"), 2);
  p.AddRow(QStringLiteral("Atelier Rousseau"), 3);
  p.SetSelectedRowIndex(selected);
  App::instance().BootFlag = booting;
}

// The texts of the debug log's lines, without date and time.
inline QStringList logTexts() {
  QStringList out;
  for (const QString& line : testenv::logLines()) out << line.section(QStringLiteral(" : "), 1);
  return out;
}

inline QStringList rows(const PopupMenu* p) {
  QStringList out;
  for (int i = 0; p && i < p->RowCount(); ++i) out << p->RowText(i);
  return out;
}

// The recorded bodies of a path, as sent.
inline QList<QByteArray> bodies(const fakeservice::FakeService& fake, const QString& path) {
  QList<QByteArray> out;
  for (const auto& r : fake.requests(path)) out << r.body;
  return out;
}

inline QByteArray keyBody(const fakeservice::FakeService& fake) {
  return "{\"APIKey\":\"" + fake.apiKey().toUtf8() + "\"}";
}

}  // namespace servicewindow
