#include "orders/CertificatePage.h"

#include <QFontMetricsF>

#include "orders/CertificateLayout.h"
#include "platform/Exceptions.h"
#include "printing/PrintFields.h"

namespace certificate {

namespace {
const QString kFace = QStringLiteral("Gill Sans MT");
// Ships with the fonts every Debian desktop has (fonts-dejavu-core).
const QString kFallbackFace = QStringLiteral("DejaVu Sans");

void need(const QImage& picture, const char* what) {
  if (picture.isNull()) throw NilObjectException(std::string("no ") + what);
}

void drawLabels(Painter& page, const Content& c, const LogFn& log, double& signatureY) {
  const Texts& t = c.texts;
  logLine(log, QStringLiteral("Drawing details:"));
  logLine(log, QStringLiteral("Title"));
  page.setFontSize(40);
  page.drawText(t.labelTitle, 1755, 650, 0);
  logLine(log, QStringLiteral("Artist"));
  page.drawText(t.labelArtist, 1755, 750, 0);
  logLine(log, QStringLiteral("Date"));
  page.drawText(t.labelDate, 1755, 850, 0);
  logLine(log, QStringLiteral("Size label"));
  page.drawText(t.labelSize, 1755, 950, 0);
  logLine(log, QStringLiteral("Media label "));
  page.drawText(t.labelPaper, 1755, 1050, 0);
  logLine(log, QStringLiteral("Method label"));
  page.drawText(t.labelMethod, 1755, 1150, 0);
  logLine(log, QStringLiteral("Printed by label"));
  page.drawText(t.labelPrintedBy, 1755, 1250, 0);
  logLine(log, QStringLiteral("Showing limited edition (if applicable)"));
  signatureY = 1450;
  if (const std::optional<QString> edition = editionText(c.limitedEdition, c.printLimit)) {
    page.drawText(t.labelEdition, 1755, 1350, 0);
    page.drawText(*edition, 2100, 1350, 0);
    signatureY = 1550;
  }
  logLine(log, QStringLiteral("Signature"));
  page.drawText(t.labelSignature, 1755, signatureY, 0);
}

void drawValues(Painter& page, const Content& c, const LogFn& log) {
  logLine(log, QStringLiteral("pvx title:") + c.artworkTitle);
  page.drawText(c.artworkTitle + QStringLiteral("( Job: ") + c.latestJob + QStringLiteral(" )"), 2100, 650,
                850);
  logLine(log, QStringLiteral("pvx artist:") + c.artist);
  page.drawText(c.artist, 2100, 750, 0);
  logLine(log, QStringLiteral("Fill in date"));
  page.drawText(c.dateText, 2100, 850, 0);
  logLine(log, QStringLiteral("fill in size"));
  page.drawText(sizeText(c.widthText, c.heightText, c.metric, c.decimalPoint), 2100, 950, 0);
  logLine(log, QStringLiteral("Fill in papertype"));
  page.drawText(c.paperType, 2100, 1050, 0);
  logLine(log, QStringLiteral("fill in method"));
  page.drawText(QStringLiteral("Certified Tessivo Print"), 2100, 1150, 0);
  logLine(log, QStringLiteral("fill in printed by"));
  page.drawText(c.printedBy, 2100, 1250, 0);
  logLine(log, QStringLiteral("Show limited edition details (if applicable)"));
}
}  // namespace

QString fontFace() {
  return kFace;
}

QStringList fontFamilies() {
  return {kFace, kFallbackFace, QStringLiteral("sans-serif")};
}

QString undatedLine() {
  return QString(39, QLatin1Char('.'));
}

PagePainter::PagePainter() : m_page(kPageWidth, kPageHeight, QImage::Format_RGB32) {
  m_page.fill(Qt::white);
  m_painter = std::make_unique<QPainter>(&m_page);
  m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
  m_font.setFamilies(fontFamilies());
  m_font.setPixelSize(40);
  m_painter->setFont(m_font);
  m_painter->setPen(Qt::black);
}

PagePainter::~PagePainter() = default;

void PagePainter::drawPicture(const QImage& picture, const QRectF& target, const QRectF& source) {
  m_painter->drawImage(target, picture, source);
}

void PagePainter::setFontFace(const QString& face) {
  m_font.setFamilies({face, kFallbackFace, QStringLiteral("sans-serif")});
  m_painter->setFont(m_font);
}

void PagePainter::setFontSize(double size) {
  m_font.setPixelSize(qMax(1, int(size)));
  m_painter->setFont(m_font);
}

void PagePainter::setColour(const QColor& colour) {
  m_painter->setPen(colour);
}

double PagePainter::textWidth(const QString& text) {
  return QFontMetricsF(m_font, &m_page).horizontalAdvance(text);
}

void PagePainter::drawText(const QString& text, double x, double y, double wrapWidth) {
  if (text.isEmpty()) return;
  const QFontMetricsF metrics(m_font, &m_page);
  const double top = y - metrics.ascent();
  int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
  double width = kPageWidth * 4.0;
  if (wrapWidth > 0) {
    flags |= Qt::TextWordWrap;
    width = wrapWidth;
  }
  m_painter->drawText(QRectF(x, top, width, kPageHeight * 4.0), flags, text);
}

QImage PagePainter::finish() {
  if (m_painter) m_painter->end();
  m_painter.reset();
  return m_page;
}

void draw(Painter& page, const Content& c, const LogFn& log) {
  need(c.backdrop, "backdrop");
  page.drawPicture(c.backdrop, QRectF(0, 0, kPageWidth, kPageHeight),
                   QRectF(0, 0, c.backdrop.width(), c.backdrop.height()));
  logLine(log, QStringLiteral("Backdrop drawn"));

  logLine(log, QStringLiteral("Setting Title.."));
  page.setFontFace(fontFace());
  page.setFontSize(c.proof ? 120 : 150);
  page.drawText(c.texts.title, titleX(page.textWidth(c.texts.title)), 500, 0);
  logLine(log, QStringLiteral("...done"));

  logLine(log, QStringLiteral("Creating thumbnail..."));
  ArtInput art;
  art.preview = c.preview.size();
  art.artPixelWidth = c.artPixelWidth;
  art.artPixelHeight = c.artPixelHeight;
  art.canvas = c.canvas;
  art.frameWidth = printfields::number(c.widthText);
  art.frameHeight = printfields::number(c.heightText);
  art.remainderX = c.remainderX;
  art.remainderY = c.remainderY;
  need(c.preview, "artwork picture");
  const ArtPlacement placed = placeArtwork(art);
  const QImage thumb = c.preview.scaled(placed.thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  need(thumb, "thumbnail");
  logLine(log, QStringLiteral("Thumb created"));
  for (const QString& line : placed.logLines) logLine(log, line);
  page.drawPicture(thumb, placed.target, placed.source);
  logLine(log, QStringLiteral("Thumb drawn"));

  double signatureY = 0;
  drawLabels(page, c, log, signatureY);

  logLine(log, QStringLiteral("PVX Logo"));
  need(c.serviceLogo, "service logo");
  const int logoHeight = serviceLogoHeight(c.serviceLogo.width(), c.serviceLogo.height());
  page.drawPicture(c.serviceLogo, QRectF(100, 200, 500, logoHeight),
                   QRectF(0, 0, c.serviceLogo.width(), c.serviceLogo.height()));

  drawValues(page, c, log);

  logLine(log, QStringLiteral("Draw customer logo"));
  if (!c.customerLogo.isNull()) {
    logLine(log, QStringLiteral("begin..."));
    const QSize size = customerLogoSize(c.customerLogo.width(), c.customerLogo.height());
    const QImage scaled = c.customerLogo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    need(scaled, "scaled customer logo");
    page.drawPicture(scaled, QRectF(2100, 1400, scaled.width(), scaled.height()),
                     QRectF(0, 0, scaled.width(), scaled.height()));
    logLine(log, QStringLiteral("...done"));
  }

  logLine(log, QStringLiteral("Show payoff"));
  page.setColour(Qt::black);
  const QString payOff = c.texts.payOff1 + QLatin1Char('\n') + c.texts.payOff2 + QLatin1Char('\n') +
                         c.texts.payOff3 + QLatin1Char(' ');
  page.drawText(payOff, 650, 1950, 2000);
}

}  // namespace certificate
