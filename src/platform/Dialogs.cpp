/*
 * Asks the user through one replaceable Dialogs object: callers fetch it with current(), and
 * install() swaps in another. The base class fallbacks reduce a richer request to a simpler
 * virtual call, at times dropping what that call cannot carry, so a replacement has to supply just
 * the pure virtual methods. DesktopDialogs answers with Qt's own boxes and dialogs, which hold the
 * caller until the user is done.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {
std::unique_ptr<Dialogs>& slot() {
  // Built on first use, so current() has an object even when install() was never called.
  static std::unique_ptr<Dialogs> d = std::make_unique<DesktopDialogs>();
  return d;
}
QWidget* activeParent() {
  return QApplication::activeWindow();
}

// The first button is the default (Return); of two or more, the last one
// cancels: Escape and the box's close button choose it.
QList<QPushButton*> addAnswerButtons(QMessageBox& box, const QStringList& buttons) {
  QList<QPushButton*> made;
  for (int i = 0; i < buttons.size(); ++i) {
    // With three buttons, index 2 gets the reject role; a single button is accepted and default,
    // never the cancel button.
    const bool cancel = buttons.size() > 1 && i == buttons.size() - 1;
    QPushButton* b = box.addButton(buttons[i], cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (i == 0) box.setDefaultButton(b);
    if (cancel) box.setEscapeButton(b);
    made.append(b);
  }
  // Kept in the caller's order, because the box may arrange buttons by role and the answer is an
  // index into this list.
  return made;
}
}  // namespace

Dialogs& Dialogs::current() {
  return *slot();
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> d) {
  // The swap leaves the old object in d, so the caller now owns it and can install it again.
  // References obtained from current() last only as long as that object. d must not be null,
  // because current() dereferences it.
  std::swap(slot(), d);
  return d;
}

void Dialogs::quit(int exitCode) {
  // QuitRequested does not derive from std::exception, so handlers for that type let it through;
  // destructors run on the way up.
  throw QuitRequested{exitCode};
}

QStringList Dialogs::chooseFiles(const FileChoice& choice) {
  if (choice.multiple) return openFiles(choice.title, choice.filter);
  const QString one = openFile(choice.title, choice.filter);
  // A cancelled choice must become an empty list, not a list holding one empty name.
  return one.isEmpty() ? QStringList() : QStringList{one};
}

void DesktopDialogs::message(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                  activeParent());
  // Otherwise Qt guesses the format, and text that looks like markup would be rendered instead of
  // shown as written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void Dialogs::messageWithDetails(const QString& text, const QString& details) {
  message(details.isEmpty() ? text : text + QLatin1Char('\n') + details);
}

void DesktopDialogs::messageWithDetails(const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                  activeParent());
  box.setTextFormat(Qt::PlainText);
  box.setDetailedText(details);
  box.exec();
}

int DesktopDialogs::confirm(const QString& text, const QString& detail, const QStringList& buttons) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                  activeParent());
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(detail);
  const QList<QPushButton*> made = addAnswerButtons(box, buttons);
  box.exec();
  // For "Delete", "Cancel", pressing Escape counts as clicking Cancel and gives 1. A button
  // outside the list gives -1, such as the OK that Qt adds when the list is empty.
  return int(made.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

int Dialogs::caution(const QString&, const QString& text, const QStringList& buttons) {
  return confirm(text, QString(), buttons);
}

int DesktopDialogs::caution(const QString& title, const QString& text, const QStringList& buttons) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, nullptr);
  box.setTextFormat(Qt::PlainText);
  // The box has no parent, so it blocks the whole application rather than one window.
  box.setWindowModality(Qt::ApplicationModal);
  const QList<QPushButton*> made = addAnswerButtons(box, buttons);
  box.exec();
  return int(made.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

QString DesktopDialogs::openFile(const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileName(activeParent(), title, QString(), filter);
}

QStringList DesktopDialogs::openFiles(const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileNames(activeParent(), title, QString(), filter);
}

QStringList DesktopDialogs::chooseFiles(const FileChoice& choice) {
  QFileDialog dialog(activeParent(),
                     choice.prompt.isEmpty() ? choice.title : choice.title + ' ' + choice.prompt,
                     choice.folder, choice.filter);
  dialog.setFileMode(choice.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!choice.actionCaption.isEmpty()) dialog.setLabelText(QFileDialog::Accept, choice.actionCaption);
  if (!choice.cancelCaption.isEmpty()) dialog.setLabelText(QFileDialog::Reject, choice.cancelCaption);
  // Checked first, since a cancelled dialog may still report a highlighted file as selected.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString DesktopDialogs::saveFile(const QString& title, const QString& suggestedName) {
  return QFileDialog::getSaveFileName(activeParent(), title, suggestedName);
}

QString Dialogs::saveFileOfType(const QString& title, const QString& suggestedName, const QString&) {
  return saveFile(title, suggestedName);
}

QString DesktopDialogs::saveFileOfType(const QString& title, const QString& suggestedName,
                                       const QString& filter) {
  return QFileDialog::getSaveFileName(activeParent(), title, suggestedName, filter);
}

QString DesktopDialogs::selectFolder(const QString& title) {
  return QFileDialog::getExistingDirectory(activeParent(), title);
}

bool DesktopDialogs::chooseColor(QColor& colour, const QString& title) {
  const QColor chosen = QColorDialog::getColor(colour, activeParent(), title);
  // Cancelling yields an invalid colour; the caller's value then stays untouched.
  if (!chosen.isValid()) return false;
  colour = chosen;
  return true;
}

bool Dialogs::openFileWithDesktop(const QString& path) {
  openWithDesktop(path);
  return true;
}

bool DesktopDialogs::openFileWithDesktop(const QString& path) {
  // fromLocalFile() keeps characters such as '#' in the file name instead of reading them as parts
  // of a URL.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopDialogs::openWithDesktop(const QString& pathOrUrl) {
  // Existence decides: a string naming no file or folder is parsed as an address. Relative names
  // are looked up from the working directory.
  const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
  QDesktopServices::openUrl(url);
}
