#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>

#include "platform/LogFn.h"

// Drawing one certificate of authenticity: the page's drawing context, what
// the page shows, and the steps that draw it in their order.
namespace certificate {

// The page's one drawing context. Font face, size and colour stay in force
// until set again. Text is placed by the left end and baseline of its first
// line; a wrap width of 0 keeps it on one line.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void drawPicture(const QImage& picture, const QRectF& target, const QRectF& source) = 0;
  virtual void setFontFace(const QString& face) = 0;
  virtual void setFontSize(double size) = 0;
  virtual void setColour(const QColor& colour) = 0;
  virtual double textWidth(const QString& text) = 0;
  virtual void drawText(const QString& text, double x, double y, double wrapWidth) = 0;
};

// The face the certificate asks for; a free sans face stands in where it is
// missing.
QString fontFace();
QStringList fontFamilies();

// The real page: a 3508 x 2480 picture, font sizes in pixels.
class PagePainter : public Painter {
 public:
  PagePainter();
  ~PagePainter() override;
  void drawPicture(const QImage& picture, const QRectF& target, const QRectF& source) override;
  void setFontFace(const QString& face) override;
  void setFontSize(double size) override;
  void setColour(const QColor& colour) override;
  double textWidth(const QString& text) override;
  void drawText(const QString& text, double x, double y, double wrapWidth) override;
  // Ends drawing and hands the page over.
  QImage finish();

 private:
  QImage m_page;
  std::unique_ptr<QPainter> m_painter;
  QFont m_font;
};

// The texts of the page, from the texts table of the interface language.
struct Texts {
  QString title;  // "Certificate of Authenticity" or "Proof Print (not for resale)"
  QString labelTitle, labelArtist, labelDate, labelSize, labelPaper, labelMethod, labelPrintedBy,
      labelEdition, labelSignature;
  QString payOff1, payOff2, payOff3;
};

// Everything a certificate shows, read from the window when it is made.
struct Content {
  bool proof = false;
  Texts texts;
  QImage backdrop;
  QImage preview;
  QImage serviceLogo;
  QImage customerLogo;  // none: left out
  qint64 artPixelWidth = 0, artPixelHeight = 0;
  bool canvas = false;
  QString widthText, heightText;
  double remainderX = 0, remainderY = 0;
  bool metric = true;
  QChar decimalPoint = QLatin1Char('.');
  QString artworkTitle, artist, latestJob;
  QString dateText;  // the long date, or the dotted line when the date is not printed
  QString paperType;
  QString printedBy;
  qint64 limitedEdition = 0, printLimit = 0;
};

// The dotted line of the date row when no date is printed.
QString undatedLine();

// Draws the page in its order: backdrop, title, artwork, labels, service
// logo, values, customer logo, pay-off. Throws (NilObjectException) when a
// picture is missing or a size can't be drawn; the page is then incomplete.
void draw(Painter& page, const Content& c, const LogFn& log);

}  // namespace certificate
