// The two ways an upload starts: Upload (files from the dialog) and Process
// List (the rows of the batch list). Both hand the input to PVXrequestUpload.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/BlockingWait.h"
#include "platform/Dialogs.h"
#include "platform/Guarded.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"
#include "upload/UploadForm.h"
#include "upload/window/UploadFieldsOf.h"

using namespace uploadform;

std::function<void()> W_Main::uploadRequestObserver;

namespace {
// Holds the form still while an upload runs: the controls that could start
// or reshape another upload are disabled, and on every way out the bar, the
// batch flag and the captions go back, and the controls' enabled states are
// worked out again from the form as it is then.
auto holdForm(W_Main& w, bool batch) {
  // Nothing during an upload can change whether the last import read a
  // whole list: Import is held.
  const bool listReady = w.PushButton_processTags->isEnabled();
  for (QWidget* c :
       {static_cast<QWidget*>(w.PushButton_upload), static_cast<QWidget*>(w.PushButton_processTags),
        static_cast<QWidget*>(w.PushButton_Import), static_cast<QWidget*>(w.PopupMenu_Upload),
        static_cast<QWidget*>(w.PopupMenu_Ucategory)})
    c->setEnabled(false);
  const QString processCaption = w.PushButton_processTags->text();
  // A running batch is stopped between rows by pressing Process List again,
  // and the button says so while it runs.
  if (batch) {
    w.PushButton_processTags->setText(Strings::text("Strings.StopUpload"));
    w.PushButton_processTags->setEnabled(true);
    // The batch's translations block the window one after another; its stop
    // button stays live through them, so a stop is never lost to one.
    QPointer<QWidget> stop = w.PushButton_processTags;
    BlockingWait::setLiveTest([stop](QObject* target, const QMouseEvent& press) {
      QWidget* hit = qobject_cast<QWidget*>(target);
      if (!hit && target->isWindowType()) hit = QApplication::widgetAt(press.globalPosition().toPoint());
      return stop && hit == stop && stop->isEnabled();
    });
  }
  w.inBatchMode = batch;
  w.batchStopRequested = false;
  w.ProgressBar_Upload->setVisible(true);
  return onScopeExit([&w, listReady, processCaption] {
    w.ProgressBar_Upload->setVisible(false);
    w.ProgressBar_Upload->setValue(0);
    w.inBatchMode = false;
    w.batchStopRequested = false;
    w.PushButton_processTags->setText(processCaption);
    BlockingWait::setLiveTest({});
    giveUploadFormBack(w, listReady);
  });
}

void runUpload(W_Main& w) {
  pendingevents::runExceptInput();  // the bar is drawn before the upload begins
  App::debuglog(QStringLiteral("About to upload %1 Artworks").arg(w.uploadCount));
  guardedOr(
      [&w] {
        // A test of the form alone stands in for the request, marked as it is.
        if (W_Main::uploadRequestObserver) {
          const waitactions::Running uploading(waitactions::Work::Upload);
          W_Main::uploadRequestObserver();
        } else {
          w.PVXrequestUpload();
        }
      },
      [](const QString& message) { App::debuglog(QStringLiteral("Upload ended by a failure: ") + message); });
}
}  // namespace

void W_Main::PushButton_upload_Action() {
  // One upload at a time, and none while a list is imported.
  if (waitactions::refused(waitactions::Work::Upload)) return;
  inBatchMode = false;
  uploadFiles.resize(kMaxDialogFiles + 1);
  const int mode = PopupMenu_Upload->SelectedRowIndex();
  Dialogs::FileChoice choice;
  choice.multiple = mode != kManual;
  choice.actionCaption = Strings::text(choice.multiple ? QStringLiteral("Strings.SelectFiles")
                                                       : QStringLiteral("Strings.SelectFile"));
  choice.cancelCaption = Strings::text(QStringLiteral("Strings.Cancel"));
  choice.title = Strings::text(QStringLiteral("Strings.SelectFilesUpload"));
  choice.prompt = Strings::text(QStringLiteral("Strings.JpgTif"));
  choice.folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QStringList chosen = Dialogs::current().chooseFiles(choice);
  pendingevents::runExceptInput();
  if (chosen.isEmpty() || waitactions::refused(waitactions::Work::Upload)) return;

  const qsizetype n = chosen.size();
  App::debuglog(QStringLiteral("%1 files selected").arg(n));
  if (n > kMaxDialogFiles)
    Dialogs::current().message(QString::number(n) + Strings::text(QStringLiteral("Strings.Thousand")));
  const QStringList taken = filesTaken(chosen);
  uploadCount = taken.size();
  for (int i = 0; i < taken.size(); ++i) uploadFiles[i] = taken.at(i);
  upload_Tags = uploadTags(mode, int(uploadCount), TextArea_TagsManual->Text());

  auto restore = holdForm(*this, false);
  runUpload(*this);
}

void W_Main::PushButton_processTags_Action() {
  if (waitactions::running(waitactions::Work::Upload)) {
    // The second press of the double click that started the batch never
    // gets here: the button's press guard keeps it by its own time.
    if (inBatchMode && !batchStopRequested) {
      batchStopRequested = true;
      App::debuglog(QStringLiteral("Batch stop asked for: it ends after the current row"));
    }
    return;
  }
  // Not while a list is imported.
  if (waitactions::refused(waitactions::Work::Upload)) return;
  const int rows = Listbox_tags->RowCount();
  // The limit of the file dialog holds for a list too, with its message.
  if (rows > kMaxDialogFiles)
    Dialogs::current().message(QString::number(rows) + Strings::text(QStringLiteral("Strings.Thousand")));
  const int n = std::min(rows, kMaxDialogFiles);
  uploadFiles.resize(n + 1);
  uploadCount = n;
  const QDir folder(picFolder);
  for (int i = 0; i < n; ++i) uploadFiles[i] = folder.filePath(Listbox_tags->Cell(i, 0));

  auto restore = holdForm(*this, true);
  runUpload(*this);
}
