// The upload request of the main window: reads the upload form, registers
// the files with the service and sends each to its signed storage address.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/ImageFiles.h"
#include "platform/PendingEvents.h"
#include "platform/SafeOpen.h"
#include "platform/ScopeExit.h"
#include "service/Requests.h"
#include "upload/ColourWords.h"
#include "upload/Translator.h"
#include "upload/UploadRequest.h"
#include "upload/UploadTransfer.h"

namespace {

using namespace uploadrequest;

constexpr int TransferConnectSeconds = 30;
constexpr int TransferIdleSeconds = 60;

BatchRow batchRow(const Listbox* list, int row) {
  BatchRow r;
  r.category = list->Cell(row, 2);
  r.artist = list->Cell(row, 3);
  r.title = list->Cell(row, 1);
  r.tags = list->Cell(row, 4);
  r.costValue = list->Cell(row, 5);
  r.units = list->Cell(row, 6);
  r.limitedEdition = list->Cell(row, 7);
  return r;
}

}  // namespace

void W_Main::PVXrequestUpload() {
  const LogFn log = logFn();
  // Events run during the transfers; what may start meanwhile is the table's.
  if (waitactions::refused(waitactions::Work::Upload)) {
    log(QStringLiteral("Upload already running; the second start is refused"));
    return;
  }
  const waitactions::Running uploading(waitactions::Work::Upload);
  // A list imported before holds its folder open; rows set up otherwise
  // (or a folder changed since) are pinned now.
  if (inBatchMode && (!picFolderPinned || picFolderPinned->path() != picFolder)) {
    QString why;
    picFolderPinned = safeopen::PinnedFolder::pin(picFolder, &why);
    if (!picFolderPinned) log(why);
  }

  // Everything the files are registered with is taken now: the window
  // answers during the waits below, and the form and the list stay editable.
  TakenForm taken;
  taken.form.mode = PopupMenu_Upload->SelectedRowIndex();
  taken.form.artist = TextField_Uartist->text();
  taken.form.cleanedArtist = cleanup(taken.form.artist);
  taken.form.itemTitle = TextField_Uitem->text();
  taken.form.uploadCount = uploadCount;
  taken.form.autoTag = CheckBox_AutoTag->Value();
  taken.form.autoExif = CheckBox_AutoExif->Value();
  taken.form.categoryRow = PopupMenu_Ucategory->SelectedRowText();
  taken.form.customCategory = TextField_uCustomCat->text();
  taken.form.isArt = isArt;
  taken.form.costValue = TextField_CostValueArtist->text();
  taken.form.costUnitTag = PopupMenu_CostUnitArtist->SelectedRowTag().toString();
  taken.form.inBatchMode = inBatchMode;
  if (inBatchMode)
    for (qint64 i = 0; i < uploadCount; ++i) taken.rows.append(batchRow(Listbox_tags, int(i)));
  taken.tags = upload_Tags;
  taken.autoColour = CheckBox_AutoColor->Value();
  const int mode = taken.form.mode;

  log(QStringLiteral("Create Request JSON"));
  std::vector<ojson> entries;
  QStringList untranslated;  // languages some file's keywords could not reach

  // Translating each row's keywords blocks the window for a while: the
  // counter and the batch bar say which row is being prepared, repainted
  // as each row finishes.
  auto hideBar = onScopeExit([this] { ProgressBar_Batch->setVisible(false); });
  if (inBatchMode) {
    ProgressBar_Batch->setMaximum(int(std::min<qint64>(uploadCount, INT_MAX)));
    ProgressBar_Batch->setVisible(true);
  }
  for (qint64 i = 0; i <= uploadCount - 1; ++i) {
    if (inBatchMode && i > 0) {
      // Between rows the form's Process List button can stop the batch.
      pendingevents::runAll();
      if (batchStopRequested) {
        log(QStringLiteral("Batch stopped before row %1: nothing was uploaded").arg(i + 1));
        Dialogs::current().message(Strings::text("Strings.UploadStopped"));
        return;
      }
    }
    Label_uc->setText(QStringLiteral("%1 - %2").arg(i + 1).arg(uploadCount));
    Label_uc->repaint();
    if (inBatchMode) {
      ProgressBar_Batch->setValue(int(std::min<qint64>(i, INT_MAX)));
      ProgressBar_Batch->repaint();
    }
    if (mode == Batch && Listbox_tags->topLevelItem(int(i)))
      Listbox_tags->setCurrentItem(Listbox_tags->topLevelItem(int(i)));
    const QString path = uploadFiles.value(int(i));
    if (path.isEmpty()) throw NilObjectException("No file chosen at position " + std::to_string(i));

    const FormValues form = formOfFile(taken, int(i));
    ojson entry = entryFields(form, QFileInfo(path).fileName());
    upload_Tags = tagsOfFile(taken, int(i));
    if (inBatchMode) TextArea_TagsManual->SetText(upload_Tags);

    // A row whose picture is missing is not sent: its keywords are not
    // worth five translations each.
    const bool missing = inBatchMode && !QFileInfo::exists(path);
    if (missing && !upload_Tags.isEmpty())
      log(QFileInfo(path).fileName() + QStringLiteral(" was not found: its keywords are not translated"));
    if (!upload_Tags.isEmpty()) {
      TagInput tags;
      tags.tagText = upload_Tags;
      tags.interfaceLanguage = Strings::text(QStringLiteral("Strings.Lingo"));
      if (taken.autoColour) {
        log(QStringLiteral("Adding color tags"));
        // Each file's own picture, never the first file's.
        QString why;
        const QImage picture = mode == Batch
                                   ? upThumbs.value(int(i))
                                   : uploadform::readPictureForColours(uploadFiles.value(int(i)), &why);
        if (picture.isNull())
          log(QStringLiteral("No picture for color tags") +
              (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        else
          tags.colourKeywords = ColorDetection(picture);
      }
      const QString sourceCode = sourceLanguageCode(tags.interfaceLanguage);
      if (Translator) Translator->SourceLanguageCode = sourceCode;
      untranslated += addTagLists(
          entry, tags,
          [this, missing](const QString& target, const QString& text) {
            Translation t;
            if (missing) return t;
            if (!Translator) {
              t.failure = QStringLiteral("no translation client");
              return t;
            }
            Translator->TargetLanguageCode = target;
            Translator->SourceText = text;
            Translator->Translate();
            t.text = Translator->TranslatedText;
            if (!Translator->ErrorType.isEmpty()) t.failure = Translator->errorForLog();
            // Part of the keywords is no list of them: the language is left out and named.
            else if (Translator->TranslationCut)
              t.failure = QStringLiteral("the translation is longer than %1 characters")
                              .arg(AWSTranslator::MaxTranslatedChars);
            return t;
          },
          log);
    }
    entries.push_back(std::move(entry));
    log(QStringLiteral("Just added a key"));
  }
  if (inBatchMode) {
    ProgressBar_Batch->setValue(int(std::min<qint64>(uploadCount, INT_MAX)));
    ProgressBar_Batch->repaint();
  }
  log(QStringLiteral("Keys defined"));

  // The answer is read only once it came: after a transport failure there is
  // none, and its empty text is no unreadable answer.
  // The window keeps painting and answering while the service prepares
  // the addresses; the held form keeps a second upload from starting.
  CallOptions waiting;
  waiting.keepResponsive = true;
  ServiceAnswer reply = callService(Request::Upload, requestBody(APIkey, entries), log, waiting);
  if (!reply.accepted()) {
    Dialogs::current().message(QStringLiteral("Error requesting upload"));
    return;
  }
  try {
    reply.json = parseServiceAnswer(reply.text.toUtf8(), false);
  } catch (const JSONException& e) {
    log(QStringLiteral("UploadRequest answer unreadable: ") + QString::fromUtf8(e.what()));
    Dialogs::current().message(QStringLiteral("Error requesting upload"));
    return;
  }
  log(answerForLog(reply.json));

  log(QStringLiteral("----"));
  const Answer answer = readAnswer(reply.json);
  if (!answer.ok) {
    log(QStringLiteral("UploadRequest answer unreadable: ") + answer.error);
    Dialogs::current().message(QStringLiteral("Error requesting upload"));
    return;
  }
  const qint64 n = answer.count;
  log(QStringLiteral("There are %1 uploads prepared").arg(n));
  const qint64 passes = answer.passes(uploadCount);
  if (inBatchMode) {
    ProgressBar_Batch->setMaximum(int(std::min<qint64>(passes, INT_MAX)));
    ProgressBar_Batch->setValue(0);
    ProgressBar_Batch->setVisible(true);
  } else {
    ProgressBar_Batch->setVisible(false);
  }

  QVector<FileOutcome> outcomes;
  for (qint64 k = 0; k < uploadCount; ++k) {
    FileOutcome o;
    o.name = QFileInfo(uploadFiles.value(int(k))).fileName();
    o.reason = QStringLiteral("the service gave no upload address");
    outcomes.append(o);
  }

  for (qint64 i = 1; i <= passes; ++i) {
    log(QStringLiteral("Now processing File %1").arg(i));
    Label_uc->setText(QStringLiteral("%1 - %2").arg(i).arg(passes));
    ProgressBar_Batch->setValue(int(qMin<qint64>(i, INT_MAX)));
    ProgressBar_Batch->repaint();
    // Between the files the person's input is taken as it comes: the form
    // is held, but for Process List, which stops a batch here.
    pendingevents::runAll();
    if (inBatchMode && batchStopRequested) {
      log(QStringLiteral("Batch stopped before file %1").arg(i));
      for (qint64 k = i - 1; k < outcomes.size(); ++k)
        outcomes[int(k)].reason = QStringLiteral("the batch was stopped");
      break;
    }

    const AnswerEntry& e = answer.entries.at(int(i - 1));
    FileOutcome& outcome = outcomes[int(i - 1)];
    if (!e.usable) {
      log(QStringLiteral("No upload address for file %1").arg(i));
      continue;
    }
    const QString path = uploadFiles.value(int(i - 1));
    const QString name = QFileInfo(path).fileName();
    // The file is opened once, before it is checked: the bytes checked are
    // the bytes sent. A batch row's file is opened in the folder pinned at
    // the import (no link, one name, the person's own), so a folder swapped
    // since then sends nothing from elsewhere; a pipe never holds us up.
    QString problem;
    const int fd = inBatchMode ? (picFolderPinned ? picFolderPinned->openFile(name, &problem) : -1)
                               : safeopen::openRegular(path, &problem);
    if (fd < 0) {
      if (problem.isEmpty()) problem = QStringLiteral("The file cannot be opened");
      outcome.reason = problem;
      log(problem == QLatin1String("the file was not found")
              ? name + QStringLiteral(" was not found")
              : name + QStringLiteral(" not sent: ") + problem);
      continue;
    }
    auto closeFile = onScopeExit([fd] { ::close(fd); });
    // The picture is decoded whole before it is sent: aside, so the window
    // keeps answering whatever the file's size.
    const QString opened = safeopen::openedFileName(fd);
    const UploadFileCheck check = runAside([opened, name] { return checkUploadFile(opened, name); });
    if (check.found == QLatin1String("image/tiff") &&
        e.url.contains(QLatin1String("image%2Fjpeg"), Qt::CaseInsensitive))
      log(QFileInfo(path).fileName() + QStringLiteral(" is NOT a JPG: URL is likely incorrect"));
    if (check.found.isEmpty()) {
      // This file and all later ones are not sent; the box says why.
      Dialogs::current().message(Strings::text(QStringLiteral("Strings.onlyJpgAndTif")));
      return;
    }
    if (!check.refusal.isEmpty()) {
      outcome.reason = check.refusal;
      log(check.refusal);
      continue;
    }
    if (!e.existing) log(QStringLiteral("New file; proceed"));
    log(QStringLiteral("CURL upload"));

    UploadCURL transfer;
    transfer.OptionURL = e.url;
    transfer.ContentType = check.contentType.toLatin1();
    transfer.log = log;
    transfer.bar = [this](double percent) {
      const int value = qRound(percent);
      if (ProgressBar_Upload->value() != value) ProgressBar_Upload->setValue(value);
    };
    transfer.connectTimeoutMs = scaledTimeoutMs(TransferConnectSeconds);
    transfer.idleTimeoutMs = scaledTimeoutMs(TransferIdleSeconds);
    qint64 code = 0;
    QString why;
    if (!transfer.openStream(::fcntl(fd, F_DUPFD_CLOEXEC, 0), &why)) {
      code = 26;
      transfer.LasterrorMessage = why;
    } else {
      code = transfer.Perform();
    }
    log(QStringLiteral("Result=%1 %2").arg(code).arg(transfer.LasterrorMessage));
    outcome.sent = code == 0;
    outcome.reason = transfer.LasterrorMessage;
  }
  ProgressBar_Batch->setVisible(false);

  if (outcomes.isEmpty()) return;
  const Summary report =
      summary(outcomes,
              {Strings::text("Strings.FilesUploaded"), Strings::text("Strings.NotTranslated"),
               Strings::text("Strings.NotUploaded")},
              untranslated);
  log(QStringLiteral("Upload finished: ") + report.text.section(QLatin1Char('\n'), 0, 0));
  // A thousand failed files make a thousand lines: they go to the box's details.
  Dialogs::current().messageWithDetails(report.text, report.details);
}
