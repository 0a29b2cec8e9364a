/*
 * Paints a certificate onto a fixed 3508 x 2480 page through the Painter interface, which
 * PagePainter carries out with a QPainter on a QImage. draw() runs the steps in order; labels at x
 * 1755 and values at x 2100 use the same baselines, so the two columns line up as rows. Font and
 * colour are state that outlives a step: the 40 pixel size set for the labels also serves the
 * values and the pay-off. A missing picture ends the drawing with an exception, leaving on the
 * page what was drawn before. A PagePainter makes one page: construct it, draw, then call
 * finish().
 */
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

// A QImage that failed to load or scale is merely null and would draw nothing without a word, so
// it is turned into an exception that names the picture.
void need(const QImage& picture, const char* what) {
  if (picture.isNull()) throw NilObjectException(std::string("no ") + what);
}

// One row of the details block: its log line, its text and its baseline.
struct Row {
  QString logLine;
  QString text;
  double y;
  // Rows that leave this out get 0 and stay on one line; only the artwork title sets it.
  double wrap = 0;
};

// Each row is logged before it is drawn, so the last log line names the row at work if drawing
// fails.
void drawRows(Painter& page, const LogFn& log, double x, const std::initializer_list<Row>& rows) {
  for (const Row& row : rows) {
    logLine(log, row.logLine);
    page.drawText(row.text, x, row.y, row.wrap);
  }
}

void drawLabels(Painter& page, const Content& c, const LogFn& log) {
  const Texts& t = c.texts;
  logLine(log, QStringLiteral("Drawing details:"));
  page.setFontSize(40);
  drawRows(page, log, 1755,
           {{QStringLiteral("Title"), t.labelTitle, 650},
            {QStringLiteral("Artist"), t.labelArtist, 750},
            {QStringLiteral("Date"), t.labelDate, 850},
            {QStringLiteral("Size label"), t.labelSize, 950},
            {QStringLiteral("Media label "), t.labelPaper, 1050},
            {QStringLiteral("Method label"), t.labelMethod, 1150},
            {QStringLiteral("Printed by label"), t.labelPrintedBy, 1250}});
  logLine(log, QStringLiteral("Showing limited edition (if applicable)"));
  // The signature keeps 200 pixels below the row above it: 1250 + 200 = 1450 without an edition
  // row, 1350 + 200 = 1550 with one.
  double signatureY = 1450;
  if (const std::optional<QString> edition = editionText(c.limitedEdition, c.printLimit)) {
    page.drawText(t.labelEdition, 1755, 1350, 0);
    page.drawText(*edition, 2100, 1350, 0);
    signatureY = 1550;
  }
  drawRows(page, log, 1755, {{QStringLiteral("Signature"), t.labelSignature, signatureY}});
}

void drawValues(Painter& page, const Content& c, const LogFn& log) {
  // The title breaks at 850 pixels, so it ends by x 2950. The other baselines are fixed: a wrapped
  // title grows down towards the artist row, 100 pixels below.
  drawRows(
      page, log, 2100,
      {{QStringLiteral("pvx title:") + c.artworkTitle,
        c.artworkTitle + QStringLiteral("( Job: ") + c.latestJob + QStringLiteral(" )"), 650, 850},
       {QStringLiteral("pvx artist:") + c.artist, c.artist, 750},
       {QStringLiteral("Fill in date"), c.dateText, 850},
       {QStringLiteral("fill in size"), sizeText(c.widthText, c.heightText, c.metric, c.decimalPoint), 950},
       {QStringLiteral("Fill in papertype"), c.paperType, 1050},
       {QStringLiteral("fill in method"), QStringLiteral("Certified Tessivo Print"), 1150},
       {QStringLiteral("fill in printed by"), c.printedBy, 1250}});
  // Only logged here: drawLabels() has already drawn the edition's value beside its label.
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
  // A new QImage holds undefined pixels, so the page needs a fill before anything is drawn.
  m_page.fill(Qt::white);
  m_painter = std::make_unique<QPainter>(&m_page);
  m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
  m_font.setFamilies(fontFamilies());
  m_font.setPixelSize(40);
  m_painter->setFont(m_font);
  m_painter->setPen(Qt::black);
}

// Members are destroyed in reverse order of declaration, so the painter goes before the picture it
// paints on.
PagePainter::~PagePainter() = default;

void PagePainter::drawPicture(const QImage& picture, const QRectF& target, const QRectF& source) {
  m_painter->drawImage(target, picture, source);
}

void PagePainter::setFontFace(const QString& face) {
  // QPainter keeps its own copy of the font, so a change to m_font takes effect only through
  // setFont().
  m_font.setFamilies({face, kFallbackFace, QStringLiteral("sans-serif")});
  m_painter->setFont(m_font);
}

void PagePainter::setFontSize(double size) {
  // Qt takes whole pixel sizes above 0: 40.9 is cut to 40, and 0.5 becomes 1.
  m_font.setPixelSize(qMax(1, int(size)));
  m_painter->setFont(m_font);
}

void PagePainter::setColour(const QColor& colour) {
  m_painter->setPen(colour);
}

// Measures with the face and size now in force, so set both before asking.
double PagePainter::textWidth(const QString& text) {
  return QFontMetricsF(m_font, &m_page).horizontalAdvance(text);
}

void PagePainter::drawText(const QString& text, double x, double y, double wrapWidth) {
  if (text.isEmpty()) return;
  const QFontMetricsF metrics(m_font, &m_page);
  // Qt places the text by the top of its rectangle, but y is the first baseline. With an ascent of
  // 38, a baseline of 650 gives a top of 612.
  const double top = y - metrics.ascent();
  int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
  double width = kPageWidth * 4.0;
  if (wrapWidth > 0) {
    flags |= Qt::TextWordWrap;
    width = wrapWidth;
  }
  m_painter->drawText(QRectF(x, top, width, kPageHeight * 4.0), flags, text);
}

// Drawing and font calls go through the painter released here, so none may follow. A second
// finish() just returns the same page.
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
  // The size has to be set before the title is measured, as its left end follows from the width:
  // 1400 pixels centred on x 1754 start at 1054.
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
  // The layout has already fixed both sides, so the picture takes exactly this size; placed.source
  // is measured in its pixels.
  const QImage thumb = c.preview.scaled(placed.thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  need(thumb, "thumbnail");
  logLine(log, QStringLiteral("Thumb created"));
  for (const QString& line : placed.logLines) logLine(log, line);
  page.drawPicture(thumb, placed.target, placed.source);
  logLine(log, QStringLiteral("Thumb drawn"));

  drawLabels(page, c, log);

  logLine(log, QStringLiteral("PVX Logo"));
  need(c.serviceLogo, "service logo");
  const int logoHeight = serviceLogoHeight(c.serviceLogo.width(), c.serviceLogo.height());
  page.drawPicture(c.serviceLogo, QRectF(100, 200, 500, logoHeight),
                   QRectF(0, 0, c.serviceLogo.width(), c.serviceLogo.height()));

  drawValues(page, c, log);

  logLine(log, QStringLiteral("Draw customer logo"));
  // The one picture that may be missing: a null logo skips the step instead of ending the page.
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
  // Lines break at 2000 pixels, between x 650 and 2650; the line feeds start new lines as well.
  page.drawText(payOff, 650, 1950, 2000);
}

}  // namespace certificate
