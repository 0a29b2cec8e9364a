// The preferences file of the main window: what it carries from run to run,
// and the two secrets that go to the credential store instead.
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include "app/App.h"
#include "app/Pictures.h"
#include "app/Strings.h"
#include "catalogue/Favourites.h"
#include "mainwindow/PrefsFile.h"
#include "mainwindow/W_Main.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/SafeOpen.h"

namespace {
const QString kPasswordName = QStringLiteral("PVXpassword");
const QString kPinName = QStringLiteral("PVXpin");

bool booting() {
  const App* app = App::existing();
  return app && app->BootFlag;
}

// PVXapp/Prefs, with PVXapp made when missing; empty when there is no usable
// application-data folder.
QString prefsPath() {
  const QString base = Folders::applicationData();
  if (base.isEmpty()) return {};
  const QFileInfo baseInfo(base);
  if (!baseInfo.exists() || !baseInfo.isDir()) return {};
  const QString folder = Folders::PVXapp();
  QFileInfo info(folder);
  if (!info.exists()) {
    Folders::makePrivateFolder(folder);
    info.refresh();
  }
  if (!info.isDir()) return {};
  return folder + QStringLiteral("/Prefs");
}

void makeVisible(QWidget* w) {
  if (w) w->setVisible(true);
}

void takeBuiltInLogo(W_Main& w) {
  w.CertLogoPath = QDir::toNativeSeparators(Folders::resources() + QStringLiteral("/Popup_image.png"));
  w.CertLogoImage = Pictures::applyMask(Pictures::Popup_image(), Pictures::Popup_mask());
}

void takeLogo(W_Main& w, const QString& line) {
  if (!line.isEmpty()) {
    w.CertLogoPath = line;
    // Only a PNG will do, whatever else the file might be.
    QImage picture;
    QFile file;
    if (safeopen::openRegular(file, line, nullptr)) {
      QImageReader reader(&file, "png");
      reader.setAutoDetectImageFormat(false);
      picture = reader.read();
    }
    if (!picture.isNull()) {
      // A PNG carries its transparency with it.
      w.CertLogoImage = picture;
      return;
    }
    App::debuglog(QStringLiteral("Could not open PNG"));
  }
  takeBuiltInLogo(w);
}

// Stores a secret that changed, or deletes it when its field was emptied; an
// unchanged one costs the store nothing.
void saveSecret(const QString& name, PrefsFile::Secret& secret, const QString& field) {
  using PrefsFile::SecretAction;
  CredentialStore& store = CredentialStore::current();
  const SecretAction action = PrefsFile::secretAction(secret, field);
  bool ok = true;
  if (action == SecretAction::Store) ok = store.set(name, field);
  if (action == SecretAction::Delete) ok = store.remove(name);
  PrefsFile::noteSecretSaved(secret, field, action, ok);
}

// Reads a secret's line together with what the store holds for it.
void loadSecret(const QString& name, bool pin, const QString& line, QLineEdit* field,
                PrefsFile::Secret& secret) {
  CredentialStore& store = CredentialStore::current();
  const std::optional<QString> got = store.get(name);
  const std::optional<QString> stored =
      store.readFailed(name) ? std::nullopt : std::optional<QString>(got.value_or(QString()));
  const PrefsFile::SecretLoad load = PrefsFile::loadSecret(pin, line, stored);
  secret = load.secret;
  if (load.field) setTextOf(field, *load.field);
  secret.shown = textOf(field);
}
}  // namespace

void W_Main::SavePrefs() {
  if (booting()) return;
  App::debuglog(QStringLiteral("SavePrefs starts"));
  const QString path = prefsPath();
  if (path.isEmpty()) return;

  // The secrets go to the credential store, never to the file, and only when
  // they changed; a field that is not there says nothing about its secret,
  // so that one stays as stored.
  if (TextField_password) saveSecret(kPasswordName, m_passwordSecret, TextField_password->text());
  if (TextField_PIN) saveSecret(kPinName, m_pinSecret, TextField_PIN->text());

  PrefsFile::Record r;
  r.userName = textOf(TextField_username);
  // Without the room list the remembered rows carry over unchanged.
  r.roomRow = QString::number(Popup_Rooms ? Popup_Rooms->SelectedRowIndex() : lastRoom);
  r.roomRowCopy = QString::number(Popup_Rooms ? Popup_Rooms->SelectedRowIndex() : RoomIndex);
  r.printedBy = textOf(TextField_PVXprintedBy);
  r.printDate =
      CheckBox_PrintDate && CheckBox_PrintDate->Value() ? QStringLiteral("True") : QStringLiteral("False");
  r.logoPath = CertLogoPath;
  r.pathLabel = captionOf(Label_PVXpath);
  for (int i = 0; i < PrefsFile::FavouriteLists; ++i)
    r.favourites[size_t(i)] = {Favorites.at(i, 0), Favorites.at(i, 1)};
  r.units = PopupMenu_Units ? PopupMenu_Units->SelectedRowText() : QString();
  r.vat = textOf(TextField_VAT);
  r.filterPublisher = FilterPublisher;
  r.filterArtist = FilterArtist;
  // Lines 3 and 216 stay empty. Only a value that came from the file and
  // that the store has not taken yet (it refused, or could not say whether
  // it holds one) keeps its line, as it was: dropping it would lose it.
  r.password = m_passwordSecret.fileLine;
  r.pin = m_pinSecret.fileLine;
  legacySecretsInFile = !r.password.isEmpty() || !r.pin.isEmpty();
  if (legacySecretsInFile)
    App::debuglog(QStringLiteral("Credential store unavailable: Prefs keeps its old lines 3 and 216"));

  PrefsFile::write(path, r);
}

bool W_Main::readSecretsAhead() {
  // Only where LoadPrefs will ask: a start without the file asks the
  // keyring nothing.
  const QFileInfo file(Folders::PVXapp() + QStringLiteral("/Prefs"));
  if (Folders::applicationData().isEmpty() || !file.isFile()) return false;
  CredentialStore::current().readAhead(kPasswordName);
  CredentialStore::current().readAhead(kPinName);
  return true;
}

void W_Main::LoadPrefs() {
  const QString path = prefsPath();
  if (path.isEmpty()) return;

  // The units follow the locale at every start.
  if (PopupMenu_Units)
    PopupMenu_Units->SetSelectedRowIndex(PrefsFile::unitsRowForCurrency(QLocale::system().currencySymbol()));
  App::debuglog(QStringLiteral("Units set to ") +
                (PopupMenu_Units ? PopupMenu_Units->SelectedRowText() : QString()));

  if (!QFileInfo::exists(path)) {
    takeBuiltInLogo(*this);
    return;
  }
  QString problem;
  const std::optional<QStringList> lines = PrefsFile::readLines(path, &problem);
  if (!lines) {
    // A pipe, a device or a folder in its place is no preferences file.
    if (safeopen::isNotAFile(problem)) {
      App::debuglog(QStringLiteral("Prefs is not a file: read as missing"));
      takeBuiltInLogo(*this);
    }
    return;
  }
  const PrefsFile::Record r = PrefsFile::Record::fromLines(*lines);

  if (!r.userName.isEmpty()) setTextOf(TextField_username, r.userName);
  // The keyring may keep the window waiting for its answer: libcurl, which
  // the start-up's first exchange needs next, opens meanwhile.
  Http::globalInitMeanwhile();
  // A file from before the credential store still holds the secrets: they
  // move there once the start-up is over, unless the store already has one.
  loadSecret(kPasswordName, false, r.password, TextField_password, m_passwordSecret);

  lastRoom = PrefsFile::lineNumber(r.roomRow);
  App::debuglog(QStringLiteral("lastRoom=") + r.roomRow);

  setTextOf(TextField_PVXprintedBy, r.printedBy);
  if (CheckBox_PrintDate)
    CheckBox_PrintDate->SetValue(r.printDate.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);

  takeLogo(*this, r.logoPath);
  if (Canvas_CertLogo) Canvas_CertLogo->update();

  if (!r.pathLabel.isEmpty()) setCaptionOf(Label_PVXpath, r.pathLabel);

  const QString defaultList = Strings::text(QStringLiteral("Strings.Default"));
  // Each pop-up row carries its table row, so equal names stay apart.
  if (PopupMenu_Fav) {
    PopupMenu_Fav->RemoveAllRows();
    PopupMenu_Fav->AddRow(defaultList, 0);
    PopupMenu_Fav->AddRow(Strings::text(QStringLiteral("Strings.AddNew")), favourites::kAddNewTag);
  }
  for (int i = 0; i < PrefsFile::FavouriteLists; ++i) {
    const auto& [name, keys] = r.favourites[size_t(i)];
    Favorites(i, 0) = name;
    if (PopupMenu_Fav && !name.isEmpty() && name.compare(defaultList, Qt::CaseInsensitive) != 0)
      PopupMenu_Fav->AddRow(name, i);
    Favorites(i, 1) = keys;
  }
  Favorites(0, 0) = defaultList;
  if (PopupMenu_Fav) PopupMenu_Fav->SetSelectedRowIndex(0);

  // Line 211, the units, is not applied: the locale decides.
  setTextOf(TextField_VAT, r.vat);

  if (!r.filterPublisher.isEmpty()) {
    FilterPublisher = r.filterPublisher;
  } else {
    if (CheckBox_PubFilter) CheckBox_PubFilter->SetValue(true);
    makeVisible(PopupMenu_Publishers);
    makeVisible(Label_PublisherSearch);
  }
  if (!r.filterArtist.isEmpty()) {
    FilterArtist = r.filterArtist;
  } else {
    if (CheckBox_ArtistFilter) CheckBox_ArtistFilter->SetValue(true);
    makeVisible(PopupMenu_ArtistSearch);
    makeVisible(Label_ArtistSearch);
  }

  if (!r.roomRowCopy.isEmpty()) RoomIndex = PrefsFile::lineNumber(r.roomRowCopy);

  loadSecret(kPinName, true, r.pin, TextField_PIN, m_pinSecret);
  legacySecretsInFile = !m_passwordSecret.fileLine.isEmpty() || !m_pinSecret.fileLine.isEmpty();
}

void W_Main::migrateLegacySecrets() {
  if (!legacySecretsInFile || booting()) return;
  App::debuglog(QStringLiteral("Moving the password and PIN from Prefs to the credential store"));
  SavePrefs();
}
