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
#include "mainwindow/WaitActions.h"
#include "orders/CertificateLayout.h"
#include "orders/CertificatePage.h"
#include "orders/PlacedOrder.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/Guarded.h"
#include "platform/ImageFiles.h"
#include "platform/PendingEvents.h"

using Strings::text;

namespace {
// Only the title depends on proof. The texts are fetched when the certificate is made, so
// certificateTaken() leaves them empty.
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

// Copies the window's state into plain values, so later choices in the window don't reach this
// certificate. Texts, job, date, backdrop, service logo and decimal point are left for
// makeCertificate() to fill in.
certificate::Content W_Main::certificateTaken(bool proof) {
  certificate::Content c;
  c.proof = proof;
  c.preview = PreviewImage;
  c.customerLogo = CertLogoImage;
  c.canvas = isCanvas;
  // No room drawn yet (0): the certificate's artwork step makes do without.
  c.artPixelWidth = ArtPixelWidth;
  c.artPixelHeight = ArtPixelHeight;
  c.widthText = textOf(TextField_RLwidth);
  c.heightText = textOf(TextField_RLheight);
  c.remainderX = RemainderX;
  c.remainderY = RemainderY;
  c.metric = Metric;
  c.artworkTitle = pvx_Title;
  c.artist = pvx_Artist;
  // Without the menu the text is empty, and the page then shows the paper label with no value.
  c.paperType = PopupMenu_PVXmedia ? PopupMenu_PVXmedia->SelectedRowText() : QString();
  // Not just a read: the window's own pvx_PrintedBy is brought up to date with the field too.
  pvx_PrintedBy = textOf(TextField_PVXprintedBy);
  c.printedBy = pvx_PrintedBy;
  c.limitedEdition = pvx_LimitedEdition;
  c.printLimit = pvx_PrintLimit;
  return c;
}

// Makes a certificate from what the window shows now. taken.job keeps its defaults, as
// makeCertificate() doesn't use it.
void W_Main::PVXcertificate() {
  placedorder::Taken taken;
  taken.certificate = certificateTaken(CheckBox_Proof && CheckBox_Proof->isChecked());
  taken.caption = captionOf(Label_SelectedPVX);
  taken.printDate = CheckBox_PrintDate && CheckBox_PrintDate->isChecked();
  makeCertificate(taken);
}

// Reads no control: the certificate is the taken order's, with the job the
// answer named and the moment it is made.
void W_Main::makeCertificate(const placedorder::Taken& taken) {
  const waitactions::Running drawing(waitactions::Work::Certificate);
  const LogFn log = logFn();
  QString saved;
  // A step that fails leaves by an exception. The result decides below between the message and the
  // viewer, so saved is used only after it was set.
  const bool made = guarded(log, {QStringLiteral("Certification error: contact Supplier")}, [&] {
    log(QStringLiteral("PVX Certificate creation starts..."));
    // One moment serves both the file name and the date line, so they agree even when midnight
    // passes while the page is drawn.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const QString fileName =
        certificate::certificateFileName(taken.caption, locale.toString(now.date(), QLocale::ShortFormat),
                                         locale.toString(now.time(), QLocale::ShortFormat));

    log(QStringLiteral("Creating folder..."));
    const QString folder = Folders::certificates();
    // mkpath() also makes missing parent folders and succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) throw IOException("no certificates folder");
    log(QStringLiteral("...created"));
    // Cuts off the 13 characters of "Tessivo_Print" and the 4 of ".jpg". For
    // "Tessivo_PrintSea_1-2-24_10_30.jpg", 33 characters, that leaves 33 - 13 - 4 = 16:
    // "Sea_1-2-24_10_30". Both numbers must follow any change to the file name's pattern.
    const QString stamp = fileName.mid(13, fileName.size() - 13 - 4);
    log(QStringLiteral("About to create certificate for ") + stamp);
    const QString path = QDir(folder).filePath(fileName);
    // The older file gives way only once the new one is written whole.
    if (QFileInfo::exists(path))
      log(QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral(" exists, replacing it"));

    log(QStringLiteral("Trying to draw backdrop image..."));
    // Once read, the backdrop stays in BackDropImage, so later certificates don't need the file
    // again.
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
      // When the file is missing the picture stays null, and draw() then throws "no backdrop". A
      // file that is there but can't be read ends the work right here.
      if (QFileInfo::exists(backdrop)) {
        BackDropImage = ImageFiles::readPng(backdrop).image;
        if (BackDropImage.isNull()) throw NilObjectException("backdrop unreadable");
      }
    }

    // latestJob is read from the window, not from taken, so it must already hold this order's job
    // when the method is called.
    certificate::Content c =
        placedorder::finished(taken, latestJob, locale.toString(now.date(), QLocale::LongFormat));
    c.texts = pageTexts(c.proof);
    c.backdrop = BackDropImage;
    c.serviceLogo = Pictures::VevUroze();
    const QString point = locale.decimalPoint();
    // The locale gives its decimal separator as a string, while the size row takes a single
    // character: the first one is used, or a point if there is none.
    c.decimalPoint = point.isEmpty() ? QLatin1Char('.') : point.at(0);

    // Drawing and saving the page take half a second: aside, below the
    // window, which answers meanwhile (the order button stays busy).
    runAsideBelowWindow([&c, &path, log] {
      // c and path are borrowed by reference, so they must stay alive and unchanged until this
      // work ends. It uses only these two and the log, and no member of the window.
      certificate::PagePainter page;
      log(QStringLiteral("New picture created"));
      certificate::draw(page, c, log);
      log(QStringLiteral("Save certificate to ") + QDir::toNativeSeparators(path));
      // finish() ends the painting before the page is encoded.
      const ImageFiles::WriteResult written =
          ImageFiles::writeJpeg(page.finish(), path, certificate::kJpegQuality);
      // A failed write becomes an exception, so it leads to the same message as a failed drawing.
      if (!written.ok()) throw IOException(written.reason.toStdString());
    });
    // Set only after the file was written, so the viewer is never given a path without a finished
    // certificate.
    saved = path;
    log(QStringLiteral("Launch certificate"));
  });
  if (!made) {
    Dialogs::current().message(kCertificateFailed);
    return;
  }
  // A viewer that doesn't open is no failure of the certificate: the file stays, and the message
  // tells the user where it is.
  if (!Dialogs::current().openFileWithDesktop(saved)) {
    log(QStringLiteral("PVXError: no viewer opened the certificate ") + QDir::toNativeSeparators(saved));
    Dialogs::current().message(
        Strings::text("Strings.CertificateNotOpened").arg(QDir::toNativeSeparators(saved)));
  }
}

// Draws the whole logo from the canvas's top left corner, scaled to the preview size; without a
// logo nothing is drawn.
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
  // An empty path means that no file was chosen; the present logo stays.
  if (chosen.isEmpty()) return;
  // Only a PNG will do, whatever the file's name says.
  const QImage logo = ImageFiles::readPng(chosen).image;
  // Nothing has been changed up to here, so an unreadable file leaves the earlier logo and its
  // path in place.
  if (logo.isNull()) {
    logFn()(QStringLiteral("Could not open PNG"));
    return;
  }
  // Path and picture change together, and only after the file was read. Certificates taken from
  // now on carry the new logo; an order already taken keeps its own copy.
  CertLogoPath = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
  // A PNG carries its transparency with it.
  CertLogoImage = logo;
  if (Canvas_CertLogo) Canvas_CertLogo->repaint();
}
