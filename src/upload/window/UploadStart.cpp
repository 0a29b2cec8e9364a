// The two ways an upload starts: Upload (files from the dialog) and Process
// List (the rows of the batch list). Both hand the input to PVXrequestUpload.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "upload/UploadForm.h"

using namespace uploadform;

std::function<void()> W_Main::uploadRequestObserver;

namespace {
// Holds the form still while an upload runs: the controls that could start
// or reshape another upload are disabled, and every way out (an exception
// from the request included) puts back the bar, the batch flag and the
// controls as they were.
class UploadRun {
 public:
  UploadRun(W_Main& w, bool batch) : m_w(w) {
    for (QWidget* c : controls()) m_enabled << c->isEnabled();
    for (QWidget* c : controls()) c->setEnabled(false);
    m_w.uploadRunning = true;
    m_w.inBatchMode = batch;
    m_w.ProgressBar_Upload->setVisible(true);
  }
  ~UploadRun() {
    m_w.ProgressBar_Upload->setVisible(false);
    m_w.ProgressBar_Upload->setValue(0);
    m_w.inBatchMode = false;
    const QList<QWidget*> list = controls();
    for (int i = 0; i < list.size(); ++i) list.at(i)->setEnabled(m_enabled.at(i));
    m_w.uploadRunning = false;
  }
  UploadRun(const UploadRun&) = delete;
  UploadRun& operator=(const UploadRun&) = delete;

 private:
  QList<QWidget*> controls() const {
    return {m_w.PushButton_upload, m_w.PushButton_processTags, m_w.PushButton_Import, m_w.PopupMenu_Upload,
            m_w.PopupMenu_Ucategory};
  }
  W_Main& m_w;
  QList<bool> m_enabled;
};

void runUpload(W_Main& w) {
  QCoreApplication::processEvents();  // the bar is drawn before the upload holds the window
  App::debuglog(QStringLiteral("About to upload %1 Artworks").arg(w.uploadCount));
  if (W_Main::uploadRequestObserver) W_Main::uploadRequestObserver();
  w.PVXrequestUpload();
}
}  // namespace

void W_Main::PushButton_upload_Action() {
  if (uploadRunning) return;  // one upload at a time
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
  QCoreApplication::processEvents();
  if (chosen.isEmpty() || uploadRunning) return;

  const qsizetype n = chosen.size();
  App::debuglog(QStringLiteral("%1 files selected").arg(n));
  if (n > kMaxDialogFiles)
    Dialogs::current().message(QString::number(n) + Strings::text(QStringLiteral("Strings.Thousand")));
  const QStringList taken = filesTaken(chosen);
  uploadCount = taken.size();
  for (int i = 0; i < taken.size(); ++i) uploadFiles[i] = taken.at(i);
  upload_Tags = uploadTags(mode, int(uploadCount), TextArea_TagsManual->Text());

  UploadRun run(*this, false);
  runUpload(*this);
}

void W_Main::PushButton_processTags_Action() {
  if (uploadRunning) return;
  const int n = Listbox_tags->RowCount();
  uploadFiles.resize(n + 1);
  uploadCount = n;
  const QDir folder(picFolder);
  for (int i = 0; i < n; ++i) uploadFiles[i] = folder.filePath(Listbox_tags->Cell(i, 0));

  UploadRun run(*this, true);
  runUpload(*this);
}
