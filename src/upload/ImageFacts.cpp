#include "upload/ImageFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <mutex>

#include "platform/ImageFiles.h"
#include "platform/NumberText.h"

namespace uploadform {

namespace {
using MagickFacts = bool (*)(const QByteArray*, const char*, ImageFacts*, QString*);

// GraphicsMagick lives in a module of its own, opened on first use: beside
// the program, else where the build made it.
MagickFacts magickFacts(QString* error) {
  static MagickFacts function = nullptr;
  static QString failure;
  static std::once_flag once;
  std::call_once(once, [] {
    QStringList places;
    if (QCoreApplication::instance())
      places << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libtessivo_magick.so"));
#ifdef TESSIVO_MAGICK_MODULE
    places << QStringLiteral(TESSIVO_MAGICK_MODULE);
#endif
    for (const QString& place : places) {
      if (!QFileInfo::exists(place)) continue;
      auto* library = new QLibrary(place);  // stays loaded for the rest of the run
      function = reinterpret_cast<MagickFacts>(library->resolve("tessivoMagickFacts"));
      if (function) return;
      failure = library->errorString();
    }
    if (failure.isEmpty()) failure = QStringLiteral("the picture metadata module is missing");
  });
  if (!function && error) *error = failure;
  return function;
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
  QString why;
  const MagickFacts read = magickFacts(&why);
  if (read && read(&bytes, magick, &facts, &why)) {
    facts.ok = true;
    return facts;
  }
  facts = ImageFacts();
  facts.error = QStringLiteral("%1 cannot be read: %2").arg(name, why);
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
