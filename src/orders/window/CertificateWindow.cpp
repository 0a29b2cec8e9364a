// The certificate of authenticity of a placed order, and the customer logo it
// carries (chosen and shown on the Preferences page).
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "app/FileTypes.h"
#include "app/Pictures.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "orders/CertificateLayout.h"
#include "orders/CertificatePage.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/Guarded.h"
#include "platform/ImageFiles.h"
#include "platform/PendingEvents.h"

using Strings::text;

namespace {
certificate::Texts pageTexts(bool proof) {
  certificate::Texts t;
  t.title = proof ? text("Strings.ProofText") : text("Strings.Certificate");
  t.labelTitle = text("Strings.Title");
  t.labelArtist = text("Strings.Artist");
  t.labelDate = text("Strings.PrintDate");
  t.labelSize = text("Strings.PrintSize");
  t.labelPaper = text("Strings.PaperType");
  t.labelMethod = text("Strings.PrintMethod");
  t.labelPrintedBy = text("Strings.printedBy");
  t.labelEdition = text("Strings.Edition");
  t.labelSignature = text("Strings.Signature");
  t.payOff1 = text("Strings.CertPayOff1");
  t.payOff2 = text("Strings.CertPayOff2");
  t.payOff3 = text("Strings.CertPayOff3");
  return t;
}

const QString kCertificateFailed = QStringLiteral("There was a problem creating the certificate");
}  // namespace

void W_Main::PVXcertificate() {
  const LogFn log = logFn();
  QString saved;
  const bool made = guarded(log, {QStringLiteral("Certification error: contact Supplier")}, [&] {
    log(QStringLiteral("PVX Certificate creation starts..."));
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const QString caption = captionOf(Label_SelectedPVX);
    const QString fileName =
        certificate::certificateFileName(caption, locale.toString(now.date(), QLocale::ShortFormat),
                                         locale.toString(now.time(), QLocale::ShortFormat));

    log(QStringLiteral("Creating folder..."));
    const QString folder = Folders::certificates();
    if (!QDir().mkpath(folder)) throw IOException("no certificates folder");
    log(QStringLiteral("...created"));
    const QString stamp = fileName.mid(13, fileName.size() - 13 - 4);
    log(QStringLiteral("About to create certificate for ") + stamp);
    const QString path = QDir(folder).filePath(fileName);
    // The older file gives way only once the new one is written whole.
    if (QFileInfo::exists(path))
      log(QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral(" exists, replacing it"));

    log(QStringLiteral("Trying to draw backdrop image..."));
    if (!BackDropImage.isNull()) {
      log(QStringLiteral("Backdrop image is not nill"));
    } else {
      log(QStringLiteral("Backdropimage is nill"));
      const QString resources = Folders::resources();
      if (resources.isEmpty() || !QFileInfo(resources).isDir()) {
        log(QStringLiteral("Could not find resource.xct"));
        throw NilObjectException("no resources folder");
      }
      const QString backdrop = resources + QStringLiteral("/resource.xct");
      if (QFileInfo::exists(backdrop)) {
        BackDropImage = ImageFiles::readPng(backdrop).image;
        if (BackDropImage.isNull()) throw NilObjectException("backdrop unreadable");
      }
    }

    certificate::Content c;
    c.proof = CheckBox_Proof && CheckBox_Proof->isChecked();
    c.texts = pageTexts(c.proof);
    c.backdrop = BackDropImage;
    c.preview = PreviewImage;
    c.serviceLogo = Pictures::VevUroze();
    c.customerLogo = CertLogoImage;
    c.canvas = isCanvas;
    if (c.canvas && (ArtPixelWidth <= 0 || ArtPixelHeight <= 0)) {
      // No room drawn yet: the room's own composition gives the artwork's size.
      CreateRoomFullSize();
    }
    c.artPixelWidth = ArtPixelWidth;
    c.artPixelHeight = ArtPixelHeight;
    c.widthText = textOf(TextField_RLwidth);
    c.heightText = textOf(TextField_RLheight);
    c.remainderX = RemainderX;
    c.remainderY = RemainderY;
    c.metric = Metric;
    const QString point = locale.decimalPoint();
    c.decimalPoint = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    c.artworkTitle = pvx_Title;
    c.artist = pvx_Artist;
    c.latestJob = latestJob;
    c.dateText = CheckBox_PrintDate && CheckBox_PrintDate->isChecked()
                     ? locale.toString(now.date(), QLocale::LongFormat)
                     : certificate::undatedLine();
    c.paperType = PopupMenu_PVXmedia ? PopupMenu_PVXmedia->SelectedRowText() : QString();
    pvx_PrintedBy = textOf(TextField_PVXprintedBy);
    c.printedBy = pvx_PrintedBy;
    c.limitedEdition = pvx_LimitedEdition;
    c.printLimit = pvx_PrintLimit;

    // Drawing and saving the page take half a second: aside, below the
    // window, which answers meanwhile (the order button stays busy).
    runAsideBelowWindow([&c, &path, log] {
      certificate::PagePainter page;
      log(QStringLiteral("New picture created"));
      certificate::draw(page, c, log);
      log(QStringLiteral("Save certificate to ") + QDir::toNativeSeparators(path));
      const ImageFiles::WriteResult written =
          ImageFiles::writeJpeg(page.finish(), path, certificate::kJpegQuality);
      if (!written.ok()) throw IOException(written.reason.toStdString());
    });
    saved = path;
    log(QStringLiteral("Launch certificate"));
  });
  if (!made) {
    Dialogs::current().message(kCertificateFailed);
    return;
  }
  if (!Dialogs::current().openFileWithDesktop(saved)) {
    log(QStringLiteral("PVXError: no viewer opened the certificate ") + QDir::toNativeSeparators(saved));
    Dialogs::current().message(
        Strings::text("Strings.CertificateNotOpened").arg(QDir::toNativeSeparators(saved)));
  }
}

void W_Main::Canvas_CertLogo_Paint(QPainter& g) {
  if (CertLogoImage.isNull()) return;
  const QSizeF size = certificate::logoPreviewSize(CertLogoImage.width(), CertLogoImage.height());
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.drawImage(QRectF(QPointF(0, 0), size), CertLogoImage,
              QRectF(0, 0, CertLogoImage.width(), CertLogoImage.height()));
}

void W_Main::PushButton_CertLogo_Action() {
  const QString chosen =
      Dialogs::current().openFile(QString(), FileTypes::dialogFilter(FileTypes1::Png().text()));
  if (chosen.isEmpty()) return;
  // Only a PNG will do, whatever the file's name says.
  const QImage logo = ImageFiles::readPng(chosen).image;
  if (logo.isNull()) {
    logFn()(QStringLiteral("Could not open PNG"));
    return;
  }
  CertLogoPath = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
  // A PNG carries its transparency with it.
  CertLogoImage = logo;
  if (Canvas_CertLogo) Canvas_CertLogo->repaint();
}
