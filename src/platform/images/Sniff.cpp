/*
 * Tells JPEG, PNG and TIFF apart by their leading bytes, each test checking the length before it
 * reads, so that empty or short input ends as Unknown.
 */
#include <png.h>

#include <QByteArray>

#include "platform/images/Codec.h"

// The format by a file's first bytes, whatever its extension says.

namespace ImageFiles {

namespace codec {

bool isPng(const uchar* data, size_t size) {
  return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool isTiff(const uchar* data, size_t size) {
  if (size < 4) return false;
  // 42 marks classic TIFF and 43 BigTIFF, low byte first after II, high byte first after MM: II 42
  // 0 passes, II 0 42 does not.
  return (data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43));
}

}  // namespace codec

Format sniff(const QByteArray& head) {
  const auto* d = reinterpret_cast<const uchar*>(head.constData());
  const size_t n = size_t(head.size());
  if (n >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff) return Format::Jpeg;
  if (codec::isPng(d, n)) return Format::Png;
  if (codec::isTiff(d, n)) return Format::Tiff;
  return Format::Unknown;
}

}  // namespace ImageFiles
