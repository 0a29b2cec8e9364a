// The part of the image facts that needs GraphicsMagick, built as a plugin
// of its own: the library and its many format helpers are loaded only when a
// picture's metadata is first asked for, not at every start.
#include <Magick++.h>

#include <QObject>
#include <QtPlugin>
#include <mutex>
#include <string>

#include "upload/ImageFacts.h"
#include "upload/ImageMetadataReader.h"

namespace {
void initialiseMagick() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

QString fromStd(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A text tag of the EXIF block, empty when the block lacks it: asked for by
// name, the library answers "unknown" for a tag that is not there, which
// would stand for an artist or a title the picture does not have.
QString exifText(Magick::Image& image, const char* tag) {
  const std::string all = "\n" + image.attribute("EXIF:*");
  if (all.find("\n" + std::string(tag) + "=") == std::string::npos) return {};
  return fromStd(image.attribute(std::string("EXIF:") + tag));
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

class MagickFacts : public QObject, public ImageMetadataReader {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID ImageMetadataReader_iid)
  Q_INTERFACES(ImageMetadataReader)

 public:
  bool readFacts(const QString& file, const char* format, uploadform::ImageFacts* facts,
                 QString* error) const override {
    try {
      initialiseMagick();
      Magick::Image image;
      image.quiet(true);  // warnings about odd tags are no failure
      // The format forced, so the content never selects a decoder. A ping
      // reads the header and the tags, not the picture.
      image.ping(std::string(format) + ':' + file.toStdString());
      facts->format = fromStd(image.magick());
      facts->size = QSize(int(image.columns()), int(image.rows()));
      facts->colourSpace = colourSpaceName(image);
      facts->exifArtist = exifText(image, "Artist");
      facts->exifDescription = exifText(image, "ImageDescription");
      facts->exifXResolution = fromStd(image.attribute("EXIF:XResolution"));
      facts->comment = fromStd(image.comment());
      facts->xResolution = image.xResolution();
      if (image.resolutionUnits() == Magick::PixelsPerCentimeterResolution) facts->xResolution *= 2.54;
      return true;
    } catch (const std::exception& e) {
      *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
      // The program calls in across the plugin's edge and has no way to
      // know GraphicsMagick's own exception types: whatever it throws ends
      // here as a failure, never in the caller's event loop.
      *error = QStringLiteral("unknown failure");
    }
    return false;
  }
};

#include "MagickFacts.moc"
