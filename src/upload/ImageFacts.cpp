/*
 * Reads what a local picture file says about itself and shapes it into captions, a facts line and
 * a preview size. The file is opened once and its format recognised from its first bytes; the
 * metadata module, a plugin found on first use and then shared for the run, reads the details from
 * that same open file. Failures come back as text in the result. The remaining functions only
 * convert values and touch no file.
 */
#include "upload/ImageFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>

#include "platform/ImageFiles.h"
#include "platform/NumberText.h"
#include "platform/SafeOpen.h"
#include "upload/ImageMetadataReader.h"

namespace uploadform {

namespace {
const QString kModuleFile = QStringLiteral("libtessivo_magick.so");
}  // namespace

QStringList metadataModuleFolders(const QString& programFolder) {
  return {programFolder, QDir::cleanPath(programFolder + QStringLiteral("/../lib/tessivo"))};
}

// The first folder with a usable module wins, and a module that fails to load does not stop the
// search. The error of an earlier folder remains in the result even when a later one succeeds, so
// callers must test reader and not error.
MetadataModule loadMetadataModule(const QStringList& folders) {
  MetadataModule module;
  for (const QString& folder : folders) {
    const QString place = QDir(folder).filePath(kModuleFile);
    if (!QFileInfo::exists(place)) continue;
    // Stays loaded for the rest of the run. The loader refuses a plugin of
    // another Qt version or build key before any of its code runs.
    auto* loader = new QPluginLoader(place);
    if (auto* reader = qobject_cast<ImageMetadataReader*>(loader->instance())) {
      module.reader = reader;
      return module;
    }
    module.error = loader->errorString();
    // The loader has no error of its own when the library loads but does not offer this interface,
    // so its empty or "Unknown error" text is replaced with a telling one.
    if (module.error.isEmpty() || module.error == QLatin1String("Unknown error"))
      module.error = QStringLiteral("the picture metadata module cannot be used");
    delete loader;
  }
  if (module.error.isEmpty()) module.error = QStringLiteral("the picture metadata module is missing");
  return module;
}

const MetadataModule& metadataModule() {
  // Set up once, by the first call, and failure is kept too: a first call made before the
  // application object exists leaves the module missing for the whole run.
  static const MetadataModule module = [] {
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return program.isEmpty()
               ? MetadataModule{nullptr, QStringLiteral("the picture metadata module is missing")}
               : loadMetadataModule(metadataModuleFolders(program));
  }();
  return module;
}

ImageFacts readImageFacts(const QString& path, const MetadataModule& module) {
  ImageFacts facts;
  const QString name = QFileInfo(path).fileName();
  // A pipe or a device chosen in the dialog is no picture, and must not
  // hold the reading up until someone writes into it.
  QString problem;
  const int fd = safeopen::openRegular(path, &problem);
  if (fd < 0) {
    facts.error = QStringLiteral("%1 cannot be read: %2").arg(name, problem);
    return facts;
  }
  QFile file;
  // The QFile now owns the descriptor and closes it on every return. It must stay in scope until
  // the module has finished, since the module reads through a name made from that descriptor.
  file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
  const char* magick = nullptr;
  switch (ImageFiles::sniff(file.read(16))) {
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
  // Checked after the format, so a file of the wrong kind is reported as such even when the module
  // is missing.
  if (!module.reader) {
    facts.detailsUnavailable = true;
    facts.error = QStringLiteral("Picture details are unavailable: %1").arg(module.error);
    return facts;
  }
  // The module reads the opened file itself, only the parts the facts are
  // in: never the whole of a picture that may be gigabytes.
  QString why;
  if (module.reader->readFacts(safeopen::openedFileName(fd), magick, &facts, &why)) {
    facts.ok = true;
    return facts;
  }
  // Starts afresh, so that facts the module filled in before it failed do not reach the caller.
  facts = ImageFacts();
  facts.error = QStringLiteral("%1 cannot be read: %2").arg(name, why);
  return facts;
}

ImageFacts readImageFacts(const QString& path) {
  return readImageFacts(path, metadataModule());
}

// For a TIFF the description is taken from the comment and the artist is not looked at, so its
// artist caption is "undefined". Other formats use the two EXIF fields, with "undefined" for an
// empty one. The log lines show the raw values, before that replacement.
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
  // Without a slash the index is -1, so the whole text is read as the denominator and the result
  // is 0: "300" gives 0, while "300/1" gives 300 and "unknown" gives 72.
  const double denominator = NumberText::Val(t.mid(slash + 1, 99));
  // A zero denominator says nothing about the resolution.
  return denominator == 0 ? 0.0 : numerator / denominator;
}

QString factsLine(qint64 width, qint64 height, double resolution) {
  return QStringLiteral("%1 x %2 @%3 dpi").arg(width).arg(height).arg(NumberText::Str(resolution));
}

// Scales by the ratio of the sides: a 50 x 25 thumbnail with side 75 gives 75 x 37, cut from 37.5.
// The shorter side is held at 1 or more for very narrow pictures, and a thumbnail with a side of
// zero or less gives an invalid size.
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
