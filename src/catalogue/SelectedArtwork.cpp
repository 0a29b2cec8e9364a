/*
 * Turns the record text of a clicked card into the values of a SelectedArtwork. The caption is
 * handed in and yields the key; readRecord takes the other values from labelled lines of the
 * record, cuts the pixel line into width, height and resolution, and passes these to naturalSizeCm
 * for the print size.
 */
#include "catalogue/SelectedArtwork.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ArtworkRecord.h"
#include "platform/NumberText.h"

namespace selection {

using artworkrecord::lineValue;

namespace {

QString str(double v) {
  return NumberText::Str(v);
}

// Casting a double outside the qint64 range is undefined, so the value is clamped first; NaN and
// infinities become 0, and fractions are cut towards zero.
qint64 whole(double v) {
  if (!std::isfinite(v)) return 0;
  return qint64(std::clamp(v, -9.0e18, 9.0e18));
}

}  // namespace

QString captionOfLabel(const QString& cardLabel) {
  return cardLabel.mid(3, 99);
}

QString keyOfCaption(const QString& caption) {
  const qsizetype q = caption.indexOf(QLatin1String(" ("));
  // The match starts at the second of the two blanks, hence the - 1: in "12_345  (Sunset)" q is 7
  // and left(6) gives "12_345".
  if (q < 1) return caption;
  return caption.left(q - 1);
}

bool naturalSizeCm(double pixelWidth, double pixelHeight, double dpi, double& widthCm, double& heightCm) {
  widthCm = heightCm = 0.0;
  // Written as negated comparisons so that NaN is turned away too. 3000 pixels at 300 dpi give
  // 25.4 cm.
  if (!(dpi > 0.0) || !(pixelWidth > 0.0) || !(pixelHeight > 0.0)) return false;
  widthCm = pixelWidth / dpi * 2.54;
  heightCm = pixelHeight / dpi * 2.54;
  return std::isfinite(widthCm) && std::isfinite(heightCm);
}

SelectedArtwork readRecord(const QString& record, const QString& caption, const QString& interfaceLanguage,
                           bool metric, const LogFn& log) {
  SelectedArtwork s;
  s.caption = caption;
  s.key = keyOfCaption(caption);
  // A label missing from the record leaves the field at its default.
  auto text = [&](const char* label, QString& field) {
    if (auto v = lineValue(record, QLatin1String(label))) field = *v;
  };
  auto number = [&](const char* label, double fallback) {
    const auto v = lineValue(record, QLatin1String(label));
    return v ? NumberText::Val(*v) : fallback;
  };
  text("ItemName: ", s.title);
  text("Reference: ", s.reference);
  s.printLimit = whole(number("PrintLimit:", 0));
  s.limitedEdition = whole(number("LimitedEdition:", 0));
  text("Tags:", s.tags);
  for (const TagLanguageForms& f : tagLanguages()) text(f.recordLabel, s.tagsOf(f.language));
  // The general tag list stands in for the interface language's own field.
  const TagLanguage lingo = tagLanguageFromInterfaceName(interfaceLanguage);
  // Has to follow the loop, which could otherwise overwrite this field. English, also the answer
  // for an unknown interface name, keeps its own line.
  if (lingo != TagLanguage::English) s.tagsOf(lingo) = s.tags;
  if (auto v = lineValue(record, QStringLiteral("ImageAvailable:")))
    s.imageAvailable = v->toLower() == QLatin1String("true");
  text("Artist: ", s.artist);
  text("Category: ", s.category);
  s.costUnit = whole(number("CostUnit:", 5));
  s.costValue = number("CostValue:", 0.0);
  logLine(log, QStringLiteral("Costs: Value=") + str(s.costValue) + QStringLiteral(" Unit=") +
                   QString::number(s.costUnit));

  const QString t = lineValue(record, QStringLiteral("Pixels:")).value_or(QString());
  logLine(log, QStringLiteral("Pixels=") + t);
  const qsizetype x = t.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
  const qsizetype a = t.indexOf(QLatin1Char('@'));
  double width = 0, height = 0;
  // For "800x600@300", x is 3 and a is 7: the slices are "800x", "600@" and, for the resolution,
  // "300". Without an "@" the height and resolution stay 0.
  if (x >= 0) width = NumberText::Val(t.left(x + 1));
  if (x >= 0 && a > x) height = NumberText::Val(t.mid(x + 1, a - x));
  logLine(log, QStringLiteral("Width=") + str(width));
  logLine(log, QStringLiteral("Height=") + str(height));
  s.pixelWidth = whole(width);
  s.pixelHeight = whole(height);
  s.resolution = a >= 0 ? NumberText::Val(t.mid(a + 1, 99)) : 0.0;
  logLine(log, QStringLiteral("Res=") + str(s.resolution));

  s.hasPrintSize = naturalSizeCm(width, height, s.resolution, s.widthCm, s.heightCm);
  if (!s.hasPrintSize) {
    logLine(log, QStringLiteral("No print size: the record gives no pixel size or resolution"));
  } else if (metric) {
    logLine(log, QStringLiteral("File Dimensions in mm: ") + str(s.widthCm * 10.0) + QStringLiteral(" x ") +
                     str(s.heightCm * 10.0));
  } else {
    // Reached only with a positive resolution, so the division holds.
    logLine(log, QStringLiteral("File Dimensions in inch: ") + str(width / s.resolution) +
                     QStringLiteral(" x ") + str(height / s.resolution));
  }
  return s;
}

}  // namespace selection
