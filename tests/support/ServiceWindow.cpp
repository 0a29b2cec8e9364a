/*
 * Brings the program under test together with a fake service and puts known values into the main
 * window. start() is the entry: it starts the fake, writes its entries to the installation
 * settings and reloads them, and only then sets the time-outs and makes the data folder.
 * clearFake() resets the fake between tests, and rows() and bodies() read results back.
 */
#include "support/ServiceWindow.h"

#include <QDir>

#include "app/App.h"
#include "platform/Folders.h"
#include "platform/InstallationSettings.h"
#include "service/ServiceCall.h"

namespace servicewindow {

// With `shorten` false the scale is left alone, and the destructor only writes the same value
// back.
ShortTimeOuts::ShortTimeOuts(bool shorten, double scale) : m_before(serviceTimeScale()) {
  if (shorten) setServiceTimeScale(scale);
}

ShortTimeOuts::~ShortTimeOuts() {
  setServiceTimeScale(m_before);
}

bool startFake(fakeservice::FakeService& fake) {
  QString error;
  if (fake.start(&error)) return true;
  qWarning("fake service: %s", qPrintable(error));
  return false;
}

// The settings are written before the reload, which would otherwise read the old entries.
bool useFake(const fakeservice::FakeService& fake) {
  if (!fake.settingsIni(InstallationSettings::path())) return false;
  InstallationSettings::reload();
  return true;
}

bool start(fakeservice::FakeService& fake, Settings settings) {
  if (!startFake(fake)) return false;
  if (settings == Settings::Now && !useFake(fake)) return false;
  setServiceTimeScale(kTimeScale);
  QDir().mkpath(Folders::PVXapp());
  return true;
}

void clearFake(fakeservice::FakeService& fake) {
  fake.clearFaults();
  fake.clearAnswers();
  fake.clearRequests();
}

W_Main& window() {
  return W_Main::instance();
}

// BootFlag gets its earlier value back rather than false, so a call made while it was already set
// leaves it set.
void setPublishers(W_Main& w, int selected) {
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

void setItemsPerPage(W_Main& w, int itemsPerPage) {
  w.PVXitemsPerPage = itemsPerPage;
  w.TextField_PVXitemsPerPage->setText(QString::number(itemsPerPage));
}

void readyToSearch(W_Main& w, const fakeservice::FakeService& fake, int itemsPerPage) {
  w.APIkey = fake.apiKey();
  setPublishers(w, 0);
  w.PushButton_Search->setEnabled(true);
  w.TextField_Keyword->setText(QString());
  setItemsPerPage(w, itemsPerPage);
}

// A null pop-up gives an empty list: `p` is tested before RowCount() is called.
QStringList rows(const PopupMenu* p) {
  QStringList out;
  for (int i = 0; p && i < p->RowCount(); ++i) out << p->RowText(i);
  return out;
}

QList<QByteArray> bodies(const fakeservice::FakeService& fake, const QString& path) {
  QList<QByteArray> out;
  for (const auto& r : fake.requests(path)) out << r.body;
  return out;
}

QByteArray keyBody(const fakeservice::FakeService& fake) {
  return "{\"APIKey\":\"" + fake.apiKey().toUtf8() + "\"}";
}

}  // namespace servicewindow
