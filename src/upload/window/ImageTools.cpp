// The image tools of the Preferences page: the thumbnail folder, the artist
// and title stored in a picture, a file's facts, and the artwork key cleaner.
#include <QCoreApplication>
#include <QFileInfo>
#include <QtDebug>

#include "app/App.h"
#include "app/FileTypes.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"
#include "upload/ImageFacts.h"
#include "upload/KeyCleaner.h"

using namespace uploadform;

QString W_Main::cleanup(const QString& text) {
  return cleanArtworkKeyPart(text);
}

void W_Main::PushButton_showPVXfolder_Action() {
  // Nothing is made here: a folder that is missing is the desktop's to report.
  Dialogs::current().openWithDesktop(Folders::PVXapp() + QStringLiteral("/Thumbs"));
}

void W_Main::PushButton_IPTC_Action() {
  // Not during an upload or an import, and one read at a time: Check is off
  // until the labels show this file, so a later file's facts are never
  // overwritten by an earlier one's.
  if (waitactions::refused(waitactions::Work::MetadataCheck)) return;
  const waitactions::Running checking(waitactions::Work::MetadataCheck);
  PushButton_IPTC->setEnabled(false);
  const auto release = onScopeExit([this] { PushButton_IPTC->setEnabled(true); });
  const QString path = Dialogs::current().openFile(QString(), FileTypes::dialogFilter(FileTypes1::All()));
  if (path.isEmpty()) return;
  pendingevents::runExceptInput();
  // Only the file's head and tags are read, aside: the window keeps painting
  // whatever the picture's size. The module is loaded here, on the window's thread.
  const MetadataModule& module = metadataModule();
  const ImageFacts facts = runAside([path, &module] { return readImageFacts(path, module); });
  if (!facts.ok) {
    App::debuglog(QStringLiteral("Reading Tags"));
    App::debuglog(facts.error);
    Dialogs::current().message(facts.error);
    return;
  }
  const MetadataCaptions captions = metadataCaptions(facts);
  for (const QString& line : captions.logLines) App::debuglog(line);
  LabelImageDescription->setText(captions.description);
  LabelIPTC->setText(captions.artist);
}

void W_Main::showFile(const QString& path) {
  const QFileInfo info(path);
  if (isPdfName(info.fileName())) {
    qDebug("Not processing PDF's");
    return;
  }
  if (path.isEmpty() || !info.isFile()) {
    App::debuglog(QStringLiteral("showFile ERROR"));
    return;
  }
  ImageFiles::ReadOptions options;
  options.reducedSize = QSize(int(pvsize), int(pvsize));
  const ImageFiles::ReadResult thumb = ImageFiles::read(path, options);
  if (thumb.ok())
    PreviewImage = thumb.image.scaled(previewSize(thumb.image.size(), int(pvsize)), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
  OriginalFile = path;
  OriginalSize = info.size();

  const MetadataModule& module = metadataModule();
  const ImageFacts facts = runAside([path, &module] { return readImageFacts(path, module); });
  if (!facts.ok) {
    App::debuglog(QStringLiteral("showFile ERROR: ") + facts.error);
    return;
  }
  HRpixelWidth = facts.size.width();
  HRpixelHeight = facts.size.height();
  if (!facts.exifXResolution.isEmpty()) {
    App::debuglog(factsLine(HRpixelWidth, HRpixelHeight, resolutionFromText(facts.exifXResolution)));
  } else if (facts.format == QLatin1String("TIFF")) {
    App::debuglog(factsLine(HRpixelWidth, HRpixelHeight, facts.xResolution));
  }
}
