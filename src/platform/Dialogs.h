#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/Exceptions.h"

class QWidget;

// Dialogs::quit() throws QuitRequested: quitting ends the program at once, so
// no statement after it runs in the caller or above. The application object
// turns it into the end of the run.

// Everything that waits for the user outside our own windows, or leaves the
// program: message boxes, confirmations, file and colour dialogs, the
// desktop's opening of files and addresses, quitting. Tests install their own.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual void message(const QString& text) = 0;
  // A message whose details (one line per item, however many) can be shown
  // in a scrolling area of the box. By default the details follow the text.
  virtual void messageWithDetails(const QString& text, const QString& details);
  // Returns the index of the chosen button, counted from 0. The first is the
  // default; of two or more, the last one cancels, and Escape or closing the
  // box chooses it.
  virtual int confirm(const QString& text, const QString& detail, const QStringList& buttons) = 0;
  // A titled warning with its buttons, the last one the cancel button.
  // Returns the index of the chosen button, -1 for none. By default it asks
  // confirm() with the text alone.
  virtual int caution(const QString& title, const QString& text, const QStringList& buttons);
  // An empty result: cancelled.
  virtual QString openFile(const QString& title, const QString& filter) = 0;
  virtual QStringList openFiles(const QString& title, const QString& filter) = 0;
  // An open-file dialog with captions of its own. Empty: cancelled.
  struct FileChoice {
    bool multiple = false;
    QString title;
    QString prompt;
    QString actionCaption;
    QString cancelCaption;
    QString folder;  // where it opens; empty: the dialog's own choice
    QString filter;  // a Qt filter; empty: every file
  };
  // By default asks openFile() or openFiles() with the title and filter.
  virtual QStringList chooseFiles(const FileChoice& choice);
  virtual QString saveFile(const QString& title, const QString& suggestedName) = 0;
  // A save dialog that offers only the files of a Qt filter. By default asks
  // saveFile() with the title and name.
  virtual QString saveFileOfType(const QString& title, const QString& suggestedName, const QString& filter);
  virtual QString selectFolder(const QString& title) = 0;
  // Returns false when cancelled.
  virtual bool chooseColor(QColor& colour, const QString& title) = 0;
  virtual void openWithDesktop(const QString& pathOrUrl) = 0;
  // Opens a file with the desktop's viewer; false when none could be
  // started. By default asks openWithDesktop() and trusts it.
  virtual bool openFileWithDesktop(const QString& path);
  // Ends the program at once; never returns.
  [[noreturn]] virtual void quit(int exitCode = 0);

  static Dialogs& current();
  // Replaces the current implementation; returns the previous one.
  static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> d);
};

// The real thing: Qt's dialogs and the desktop services.
class DesktopDialogs : public Dialogs {
 public:
  void message(const QString& text) override;
  void messageWithDetails(const QString& text, const QString& details) override;
  int confirm(const QString& text, const QString& detail, const QStringList& buttons) override;
  int caution(const QString& title, const QString& text, const QStringList& buttons) override;
  QString openFile(const QString& title, const QString& filter) override;
  QStringList openFiles(const QString& title, const QString& filter) override;
  QStringList chooseFiles(const FileChoice& choice) override;
  QString saveFile(const QString& title, const QString& suggestedName) override;
  QString saveFileOfType(const QString& title, const QString& suggestedName, const QString& filter) override;
  QString selectFolder(const QString& title) override;
  bool chooseColor(QColor& colour, const QString& title) override;
  void openWithDesktop(const QString& pathOrUrl) override;
  bool openFileWithDesktop(const QString& path) override;
};
