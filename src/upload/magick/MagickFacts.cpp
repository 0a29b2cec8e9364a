// The part of the image facts that needs GraphicsMagick, built as a module
// of its own: the library and its many format helpers are loaded only when a
// picture's metadata is first asked for, not at every start.
#include <Magick++.h>

#include <mutex>

#include "upload/ImageFacts.h"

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

// Fills the facts from the file's bytes with the format forced; false with
// the library's words in *error when it cannot. Nothing is thrown out of here.
extern "C" __attribute__((visibility("default"))) bool tessivoMagickFacts(const QByteArray* bytes,
                                                                         const char* magick,
                                                                         uploadform::ImageFacts* facts,
                                                                         QString* error) {
  try {
    initialiseMagick();
    Magick::Image image;
    image.quiet(true);  // warnings about odd tags are no failure
    image.magick(magick);
    // From memory, with the format forced: the name never selects a decoder.
    image.ping(Magick::Blob(bytes->constData(), size_t(bytes->size())));
    facts->format = fromStd(image.magick());
    facts->size = QSize(int(image.columns()), int(image.rows()));
    facts->colourSpace = colourSpaceName(image);
    facts->exifArtist = fromStd(image.attribute("EXIF:Artist"));
    facts->exifDescription = fromStd(image.attribute("EXIF:ImageDescription"));
    facts->exifXResolution = fromStd(image.attribute("EXIF:XResolution"));
    facts->comment = fromStd(image.comment());
    facts->xResolution = image.xResolution();
    if (image.resolutionUnits() == Magick::PixelsPerCentimeterResolution) facts->xResolution *= 2.54;
    return true;
  } catch (const std::exception& e) {
    *error = QString::fromLocal8Bit(e.what());
  } catch (...) {
    *error = QStringLiteral("unknown failure");
  }
  return false;
}
