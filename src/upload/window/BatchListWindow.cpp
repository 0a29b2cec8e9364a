// The batch list: its look, in-place editing, the import of a list file and
// the colour preview of the selected row.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QTreeWidgetItem>
#include <QtDebug>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Dialogs.h"
#include "platform/Guarded.h"
#include "platform/PendingEvents.h"
#include "platform/PressGuard.h"
#include "platform/SafeOpen.h"
#include "platform/ScopeExit.h"
#include "upload/BatchList.h"
#include "upload/ColourWords.h"
#include "upload/window/UploadFieldsOf.h"

using namespace uploadform;

namespace {
constexpr int kArtistColumn = 3;

void addBatchRow(Listbox& list, const QStringList& cells) {
  list.AddRow(cells);
  // Cells open for editing only when the click handler asks.
  QTreeWidgetItem* item = list.topLevelItem(list.RowCount() - 1);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
}
}  // namespace

void W_Main::Listbox_tags_Open() {
  static const char* const headings[] = {
      "Strings.FileName", "Strings.Title",      "Strings.Category", "Strings.Artist",
      "Strings.Tags",     "Strings.CostsValue", "Strings.Units",    "Strings.LimitedEdition",
  };
  QTreeWidgetItem* header = Listbox_tags->headerItem();
  for (int col = 0; col < kBatchColumns; ++col)
    header->setText(col, Strings::text(QString::fromLatin1(headings[col])));
  QFont f = Listbox_tags->font();
  f.setPointSizeF(9);
  Listbox_tags->setFont(f);
  // A double click on Process List starts the batch with its first press;
  // the second, however late the window takes it, asks for no stop.
  pressguard::ignoreSecondPressOf(PushButton_processTags);
}

bool W_Main::Listbox_tags_CellBackgroundPaint(QPainter& g, int row, int, int width, int height) {
  g.fillRect(0, 0, width, height, QColor(row % 2 ? 0x333333 : 0x444444));
  return false;
}

bool W_Main::Listbox_tags_CellTextPaint(QPainter& g, int row, int column, int width, int) {
  if (column == 0 && row < Listbox_tags->RowCount() && row < upThumbs.size() && !upThumbs.at(row).isNull()) {
    const QImage& thumb = upThumbs.at(row);
    g.drawImage(QRect(width - thumb.width(), 0, thumb.width(), thumb.height()), thumb);
  }
  // White on the dark rows whatever the desktop's appearance.
  g.setPen(QColor(0xFFFFFF));
  return false;
}

bool W_Main::Listbox_tags_CellClick(int row, int column, int, int) {
  if (column <= 0) return false;
  if (column == kArtistColumn && isArt) return false;
  if (!Listbox_tags->topLevelItem(row)) return false;
  // Opened once the list has handled the press, which selects the row.
  QMetaObject::invokeMethod(
      Listbox_tags,
      [list = Listbox_tags, row, column] {
        if (QTreeWidgetItem* item = list->topLevelItem(row)) {
          list->setCurrentItem(item, column);
          list->editItem(item, column);
        }
      },
      Qt::QueuedConnection);
  return false;
}

void W_Main::PushButton_Import_Action() {
  if (waitactions::refused(waitactions::Work::Import)) return;
  const QString path = Dialogs::current().openFile(
      QString(), QStringLiteral("Lists (*.csv *.txt *.CSV *.TXT);;All files (*)"));
  if (path.isEmpty()) return;
  picFolder = QFileInfo(path).absolutePath();
  picFolderPinned.reset();
  Listbox_tags->RemoveAllRows();
  upThumbs.clear();
  // The last upload's "4 - 4" counted rows that are gone now.
  Label_uc->setText(QString());
  // Process List follows the last import: only a list whose header matched
  // and whose rows were all taken can be processed.
  PushButton_processTags->setEnabled(false);
  if (!QFileInfo::exists(path)) return;
  pendingevents::runExceptInput();
  qDebug("importing...");

  // The window answers while the list is read: the controls that would
  // start another import or an upload are held until it is done (Process
  // List stays off, as above, and is enabled below by what was read). The
  // form comes back by its rules: a login meanwhile may have refilled the
  // categories.
  const waitactions::Running importing(waitactions::Work::Import);
  for (QWidget* c : std::initializer_list<QWidget*>{PushButton_Import, PushButton_upload, PopupMenu_Upload})
    c->setEnabled(false);
  auto release = onScopeExit([this] { giveUploadFormBack(*this, PushButton_processTags->isEnabled()); });

  // The pictures are read on worker threads; the form's bar counts them and
  // the window keeps painting and answering meanwhile.
  const BatchImport imported = [this, &path] {
    ProgressBar_Batch->setValue(0);
    ProgressBar_Batch->setVisible(true);
    auto hideBar = onScopeExit([this] { ProgressBar_Batch->setVisible(false); });
    return runAside([bar = ProgressBar_Batch, path, isArt = isArt, company = subCompanyName] {
      int shown = -1;
      // Told on the import's thread; the bar is set on the window's, as
      // each count changes.
      return importBatchList(path, isArt, company, [bar, shown](int done, int total) mutable {
        if (done == shown) return;
        shown = done;
        QMetaObject::invokeMethod(
            bar,
            [bar, done, total] {
              if (total > 0 && bar->maximum() != total) bar->setMaximum(total);
              bar->setValue(done);
            },
            Qt::QueuedConnection);
      });
    });
  }();
  switch (imported.outcome) {
    case BatchImport::Outcome::Empty:
      return;
    case BatchImport::Outcome::BadHeader:
      Dialogs::current().message(Strings::text(QStringLiteral("Strings.invalidFileFormat")));
      return;
    case BatchImport::Outcome::Refused:
      App::debuglog(QStringLiteral("Batch list refused: ") + imported.message);
      Dialogs::current().message(imported.message);
      return;
    case BatchImport::Outcome::HeaderOnly:
    case BatchImport::Outcome::Rows:
      break;
  }
  picFolderPinned = imported.folder;
  upThumbs = imported.thumbnails;
  Listbox_tags->setUpdatesEnabled(false);
  auto draw = onScopeExit([this] { Listbox_tags->setUpdatesEnabled(true); });
  for (int i = 0; i < imported.rows.size(); ++i) {
    addBatchRow(*Listbox_tags, imported.rows.at(i));
    // A long list goes in a hundred rows at a time, the window answering between.
    if (i % 100 == 99) pendingevents::runAll();
  }
  Listbox_tags->setUpdatesEnabled(true);
  // Only a whole list can be processed.
  PushButton_processTags->setEnabled(true);
  if (imported.rowsLeftOut) {
    const QString told = Strings::text("Strings.ListCut").arg(kMaxBatchRows);
    App::debuglog(told);
    Dialogs::current().message(told);
  }
}

QString W_Main::ColorDetection(const QImage& picture) {
  QStringList texts;
  for (int w = 0; w < kColourWordCount; ++w) texts << Strings::text(QString::fromLatin1(colourWordKey(w)));
  const QString found = colourKeywords(picture, texts);
  App::debuglog(QStringLiteral("foundColors:") + found);
  return found;
}

void W_Main::CheckBox_AutoColor_Action() {
  if (!CheckBox_AutoColor->Value()) return;
  QTreeWidgetItem* current = Listbox_tags->currentItem();
  const int row = current ? Listbox_tags->indexOfTopLevelItem(current) : -1;
  if (row < 0) return;
  if (row >= upThumbs.size() || upThumbs.at(row).isNull()) {
    App::debuglog(QStringLiteral("No picture to detect colours in for row %1").arg(row + 1));
    return;
  }
  guardedOr(
      [&] { App::debuglog(QStringLiteral("Colors detected:") + ColorDetection(upThumbs.at(row))); },
      [](const QString& message) { App::debuglog(QStringLiteral("Colour detection failed: ") + message); });
}
