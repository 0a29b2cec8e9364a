#pragma once
// The face of the picture metadata module (GraphicsMagick), a Qt plugin
// loaded from the program's own folder on first use.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace uploadform {
struct ImageFacts;
}

class ImageMetadataReader {
 public:
  virtual ~ImageMetadataReader() = default;
  // Fills format, size, colour space, EXIF and comment from a picture file
  // with the format forced ("JPEG", "TIFF" or "PNG"), reading only the parts
  // that hold them (the file may be gigabytes). `file` is a name the caller
  // made for an already opened file, free of the library's special
  // characters. False with the library's words in *error. Throws nothing.
  virtual bool readFacts(const QString& file, const char* format, uploadform::ImageFacts* facts,
                         QString* error) const = 0;
};

#define ImageMetadataReader_iid "org.tessivo.ImageMetadataReader/1"
Q_DECLARE_INTERFACE(ImageMetadataReader, ImageMetadataReader_iid)
