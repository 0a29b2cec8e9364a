#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// What a local image file says about itself: format, size, resolution, the
// artist and description it carries. Files are recognised by their content;
// only JPEG, TIFF and PNG are read, with the format forced, so no other
// decoder or outside program is ever started for a file.
class ImageMetadataReader;  // the metadata module's face

namespace uploadform {

struct ImageFacts {
  bool ok = false;
  QString error;        // why the file could not be read, naming it
  QString format;       // "JPEG", "TIFF" or "PNG"
  QSize size;           // pixels
  QString colourSpace;  // "RGB", "Gray", "CMYK"
  QString exifArtist;
  QString exifDescription;
  QString exifXResolution;          // as the file writes it ("300/1"), empty when absent
  QString comment;                  // a TIFF's description, a JPEG or PNG comment
  double xResolution = 0;           // the image's own horizontal resolution (dots per inch), 0 when absent
  bool detailsUnavailable = false;  // the metadata module could not be loaded
};

// The metadata module (GraphicsMagick), a plugin looked for in these
// folders in order, loaded once for the run.
struct MetadataModule {
  ImageMetadataReader* reader = nullptr;
  QString error;  // why there is none
};
// The program's own folder, then the library folder of an installation beside it.
QStringList metadataModuleFolders(const QString& programFolder);
MetadataModule loadMetadataModule(const QStringList& folders);
// The module of the program's own folders, loaded on first use.
const MetadataModule& metadataModule();

// The facts of a picture file. Only the file's first bytes and the parts
// that hold the facts are read, so any size costs little memory and time.
// Without the module: error "Picture details are unavailable: ..." and
// detailsUnavailable.
ImageFacts readImageFacts(const QString& path, const MetadataModule& module);
ImageFacts readImageFacts(const QString& path);

// The two captions of the metadata check and the log lines of the read.
struct MetadataCaptions {
  QString artist;
  QString description;
  QStringList logLines;
};
MetadataCaptions metadataCaptions(const ImageFacts& facts);

// The resolution an EXIF resolution text gives: "unknown" is 72000/1000,
// otherwise numerator "/" denominator (no "/": numerator 0).
double resolutionFromText(const QString& text);

// "6000 x 4000 @300 dpi".
QString factsLine(qint64 width, qint64 height, double resolution);

// The preview of a file: its longer side `side` pixels long, cut toward zero.
QSize previewSize(const QSize& thumbnail, int side);

// Whether a file name ends in ".pdf" (any letter case).
bool isPdfName(const QString& fileName);

}  // namespace uploadform
