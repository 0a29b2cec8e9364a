// The main window's own events: opening, closing, keys, resizing and the
// About command.
#include "mainwindow/WindowEvents.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "app/AboutBox.h"
#include "app/App.h"
#include "app/Strings.h"
#include "editing/window/EditDialog.h"
#include "mainwindow/W_Main.h"
#include "platform/InstallationSettings.h"
#include "platform/ScopeExit.h"
#include "upload/Translator.h"

namespace windowevents {

std::function<void(int)> pageTurnObserver;

namespace {
bool s_scrolling = false;
}

QString keyLogText(const QString& key) {
  const int code = key.isEmpty() ? 0 : key.at(0).unicode();
  if (code < 32 || code == 127) return QStringLiteral("Key:") + QString::number(code);
  return QStringLiteral("Key: a character");
}

bool isSecretEntry(const QWidget* widget) {
  const auto* line = qobject_cast<const QLineEdit*>(widget);
  return line && line->echoMode() != QLineEdit::Normal;
}

bool isTextEntry(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
      qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
    return true;
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  // The viewport of a text area has the focus in some cases.
  if (const QWidget* parent = widget->parentWidget()) {
    if (qobject_cast<const QPlainTextEdit*>(parent) || qobject_cast<const QTextEdit*>(parent)) return true;
  }
  return false;
}

void selectRememberedRoom(W_Main& w) {
  // No room pop-up counts as an empty one.
  const int rows = w.Popup_Rooms ? w.Popup_Rooms->RowCount() : 0;
  if (w.lastRoom >= rows) return;
  // Below -1 means no row just as -1 does.
  if (w.Popup_Rooms) w.Popup_Rooms->SetSelectedRowIndex(int(qMax<qint64>(w.lastRoom, -1)));
  App::debuglog(QStringLiteral("Room set to ") + QString::number(w.lastRoom));
  App::debuglog(App::ShortVersion());
}

bool smoothScrollRunning() {
  return s_scrolling;
}

bool smoothScroll(W_Main& w, int step) {
  // The list repaints between the steps and the person's input is taken as
  // it comes, so a held arrow key's repeats are answered at once and none is
  // left over to scroll on after the key is let go; a scroll they would start
  // inside this one would run its 125 steps before the outer one could go
  // on, so it is refused.
  if (s_scrolling) return false;
  QPointer<piDogSimpleListView::ListView> list = w.piDogSimpleList;
  if (!list) return false;
  s_scrolling = true;
  auto running = onScopeExit([] { s_scrolling = false; });
  for (int i = 0; i < SmoothScrollSteps && list; ++i) {
    list->SetScrollPositionY(list->ScrollPositionY() + step);
    list->Invalidate();
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace windowevents

void W_Main::Event_Open() {
  LoadPrefs();
  windowevents::selectRememberedRoom(*this);
  setWindowTitle(QStringLiteral("Tessivo ") + App::ShortVersion());
  Favorites(0, 0) = Strings::text(QStringLiteral("Strings.Default"));
  // Last: the translation client, with the installation's key pair and region.
  AWSAccessKeyId = InstallationSettings::value(QString::fromLatin1(translation::AccessKeyIdKey));
  AWSSecretAccessKey = InstallationSettings::value(QString::fromLatin1(translation::SecretAccessKeyKey));
  AWSRegion =
      InstallationSettings::value(QString::fromLatin1(translation::RegionKey), QStringLiteral("us-east-1"));
  Translator = std::make_unique<AWSTranslator>();
  Translator->AWSAccessKeyId = AWSAccessKeyId;
  Translator->AWSSecretAccessKey = AWSSecretAccessKey;
  Translator->AWSRegion = AWSRegion;
}

void W_Main::Event_Close() {
  SavePrefs();
  // No edit dialog outlives the main window.
  if (Window_Edit* edit = Window_Edit::existing()) edit->Close();
}

bool W_Main::Event_KeyDown(const QString& key, int) {
  const int code = key.isEmpty() ? 0 : key.at(0).unicode();
  if (code == 30) {
    App::debuglog(QStringLiteral("Up"));
    if (PVXtotalPages >= 1 && piDogSimpleList && piDogSimpleList->ScrollPositionY() > 0)
      windowevents::smoothScroll(*this, -windowevents::SmoothScrollPixels);
  }
  if (code == 31) {
    App::debuglog(QStringLiteral("Down"));
    // No test of the end: at the bottom the list stays where it is.
    if (PVXtotalPages >= 1) windowevents::smoothScroll(*this, windowevents::SmoothScrollPixels);
  }
  if (code == 28) {
    if (windowevents::pageTurnObserver) windowevents::pageTurnObserver(-1);
    PrevPage();
  }
  if (code == 29) {
    if (windowevents::pageTurnObserver) windowevents::pageTurnObserver(+1);
    nextPage();
  }
  // A key that reaches the window while a password or PIN field has the
  // focus is still typed into it: not even that a key was pressed is logged.
  if (!windowevents::isSecretEntry(focusWidget())) App::debuglog(windowevents::keyLogText(key));
  return false;
}

void W_Main::Event_Resizing() {
  // Only a request: the room is drawn at the next paint.
  if (CanvasRoom) CanvasRoom->update();
}

void W_Main::Event_Resized() {
  if (CanvasRoom) CanvasRoom->update();
  if (Canvas_LargePreview) Canvas_LargePreview->repaint();
  if (PushButton_confirmPVXselection) PushButton_confirmPVXselection->repaint();
}

bool W_Main::_FileAbout_Action() {
  Window_About& about = Window_About::instance();
  about.show();
  about.raise();
  about.activateWindow();
  return true;
}
