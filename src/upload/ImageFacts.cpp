#include "upload/ImageFacts.h"

#include <Magick++.h>

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "platform/ImageFiles.h"
#include "platform/NumberText.h"

namespace uploadform {

namespace {
void initialiseMagick() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

QString fromStd(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString colourSpaceName(Magick::Image& image) {
  // A JPEG names its own colour space; reading the header sets no other sign of grey.
  const std::string jpeg = image.attribute("JPEG-Colorspace-Name");
  if (jpeg == "GRAYSCALE") return QStringLiteral("Gray");
  if (jpeg == "CMYK" || jpeg == "YCCK") return QStringLiteral("CMYK");
  switch (image.colorSpace()) {
    case Magick::CMYKColorspace:
      return QStringLiteral("CMYK");
    case Magick::GRAYColorspace:
    case Magick::Rec601LumaColorspace:
    case Magick::Rec709LumaColorspace:
      return QStringLiteral("Gray");
    default:
      return QStringLiteral("RGB");
  }
}
}  // namespace

ImageFacts readImageFacts(const QString& path) {
  ImageFacts facts;
  const QString name = QFileInfo(path).fileName();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    facts.error = QStringLiteral("%1 cannot be read").arg(name);
    return facts;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  const char* magick = nullptr;
  switch (ImageFiles::sniff(bytes.left(16))) {
    case ImageFiles::Format::Jpeg:
      magick = "JPEG";
      break;
    case ImageFiles::Format::Tiff:
      magick = "TIFF";
      break;
    case ImageFiles::Format::Png:
      magick = "PNG";
      break;
    case ImageFiles::Format::Unknown:
      facts.error = QStringLiteral("%1 is not a JPEG, TIFF or PNG picture").arg(name);
      return facts;
  }
  initialiseMagick();
  try {
    Magick::Image image;
    image.quiet(true);  // warnings about odd tags are no failure
    image.magick(magick);
    // From memory, with the format forced: the name never selects a decoder.
    image.ping(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    facts.format = fromStd(image.magick());
    facts.size = QSize(int(image.columns()), int(image.rows()));
    facts.colourSpace = colourSpaceName(image);
    facts.exifArtist = fromStd(image.attribute("EXIF:Artist"));
    facts.exifDescription = fromStd(image.attribute("EXIF:ImageDescription"));
    facts.exifXResolution = fromStd(image.attribute("EXIF:XResolution"));
    facts.comment = fromStd(image.comment());
    facts.xResolution = image.xResolution();
    if (image.resolutionUnits() == Magick::PixelsPerCentimeterResolution) facts.xResolution *= 2.54;
    facts.ok = true;
  } catch (const std::exception& e) {
    facts = ImageFacts();
    facts.error = QStringLiteral("%1 cannot be read: %2").arg(name, QString::fromLocal8Bit(e.what()));
  }
  return facts;
}

MetadataCaptions metadataCaptions(const ImageFacts& facts) {
  MetadataCaptions c;
  c.logLines << QStringLiteral("Reading Tags");
  QString artist, description;
  if (facts.format.compare(QLatin1String("TIFF"), Qt::CaseInsensitive) == 0) {
    c.logLines << QStringLiteral("tiff");
    description = facts.comment;
  } else {
    artist = facts.exifArtist;
    c.logLines << QStringLiteral("Artist=") + artist;
    description = facts.exifDescription;
    c.logLines << QStringLiteral("Title=") + description;
  }
  const QString undefined = QStringLiteral("undefined");
  c.artist = artist.isEmpty() ? undefined : artist;
  c.description = description.isEmpty() ? undefined : description;
  return c;
}

double resolutionFromText(const QString& text) {
  QString t = text;
  if (t.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0) t = QStringLiteral("72000/1000");
  const int slash = t.indexOf(QLatin1Char('/'));
  const double numerator = slash < 0 ? 0.0 : NumberText::Val(t.left(slash));
  const double denominator = NumberText::Val(t.mid(slash + 1, 99));
  // A zero denominator says nothing about the resolution.
  return denominator == 0 ? 0.0 : numerator / denominator;
}

QString factsLine(qint64 width, qint64 height, double resolution) {
  return QStringLiteral("%1 x %2 @%3 dpi").arg(width).arg(height).arg(NumberText::Str(resolution));
}

QSize previewSize(const QSize& thumbnail, int side) {
  const double w = thumbnail.width(), h = thumbnail.height();
  if (w <= 0 || h <= 0) return {};
  if (w > h) return QSize(side, qMax(1, int(side * (h / w))));
  return QSize(qMax(1, int(side * (w / h))), side);
}

bool isPdfName(const QString& fileName) {
  return fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

}  // namespace uploadform
