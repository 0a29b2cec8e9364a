/*
 * Turns picture files, open descriptors and byte arrays into decoded pictures or header facts, and
 * writes pictures out as JPEG, PNG or TIFF. A path goes through openFile, which sniffs its first
 * bytes, and then to decodeOpened, which feeds JPEG through a C stream, TIFF through a file stream
 * and PNG from memory. Input already in memory enters at decodeAs, where the PNG files end up too.
 * Failures travel back as a Failure code with a reason text, and the first one ends the work. On
 * the way out, new content goes through filereplace::Replacement and counts as written only once
 * commit() has succeeded.
 */
#include "platform/ImageFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <new>

#include "platform/FileReplace.h"
#include "platform/SafeOpen.h"
#include "platform/ScopeExit.h"
#include "platform/images/Codec.h"

// The one face of the picture codecs: finds a file's format by its bytes and
// hands it to the codec of that format (platform/images/).

namespace ImageFiles {

using namespace codec;

namespace {

QString cannotRead(const QString& path, const QString& problem) {
  return QStringLiteral("The file cannot be read: ") + path + QStringLiteral(" (") + problem + ')';
}

// A failed open() is told as CannotCreate, a failed write or commit as WriteFailed. After a failed
// write commit() is not tried, so incomplete bytes are never committed.
WriteResult saveBytes(const QByteArray& bytes, const QString& path) {
  filereplace::Replacement file(path);
  if (!file.open())
    return writeFailed(Failure::CannotCreate, QStringLiteral("The file cannot be created: ") + path +
                                                  QStringLiteral(" (") + file.errorString() + ')');
  if (!file.write(bytes) || !file.commit())
    return writeFailed(Failure::WriteFailed, QStringLiteral("The file cannot be written: ") + path +
                                                 QStringLiteral(" (") + file.errorString() + ')');
  return {};
}

// The shared route for bytes in memory. Format::Unknown as `wanted` means no particular format is
// demanded; with Png wanted and JPEG bytes given, the answer is "Not a PNG file". The data is not
// copied here, so it must stay valid for the whole call.
ReadResult decodeAs(Format wanted, const uchar* data, size_t size, const ReadOptions& options) {
  if (size == 0) return failed(Failure::NotRecognised, QStringLiteral("The file is empty"));
  // fromRawData wraps the caller's bytes without copying. The length is capped by what is there: 5
  // bytes of input give sniff 5, not 16, so it is not told of bytes past the end.
  const Format found =
      sniff(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(qMin<size_t>(size, 16))));
  if (wanted != Format::Unknown && found != wanted)
    return failed(Failure::NotRecognised, QStringLiteral("Not a %1 file").arg(formatName(wanted)));
  // An empty list sets no restriction. The format found goes into the result, so a caller can see
  // what was turned down.
  if (!options.formats.isEmpty() && !options.formats.contains(found))
    return failed(Failure::NotRecognised, QStringLiteral("Not a file of the formats asked for"), found);
  switch (found) {
    case Format::Jpeg:
      return jpegDecode(data, size, options);
    case Format::Png:
      return pngDecode(data, size, options);
    case Format::Tiff:
      // sniff judged by 16 bytes at most; isTiff is given the whole data and can still refuse it.
      if (!isTiff(data, size)) return failed(Failure::NotRecognised, QStringLiteral("Not a TIFF file"));
      return tiffDecode(memoryStream(data, size), options);
    case Format::Unknown:
      break;
  }
  return failed(Failure::NotRecognised, QStringLiteral("Not a JPEG, PNG or TIFF file"));
}

// Unlike decodeAs this takes no wanted format and no list, so each of the three formats is
// accepted.
HeaderResult headerOf(const uchar* data, size_t size) {
  if (size == 0) return headerFailed(Failure::NotRecognised, QStringLiteral("The file is empty"));
  switch (sniff(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(qMin<size_t>(size, 16))))) {
    case Format::Jpeg:
      return jpegHeader(data, size);
    case Format::Png:
      return pngHeader(data, size);
    case Format::Tiff:
      return tiffHeader(memoryStream(data, size));
    case Format::Unknown:
      break;
  }
  return headerFailed(Failure::NotRecognised, QStringLiteral("Not a JPEG, PNG or TIFF file"));
}

// An open file and the format its first bytes name.
struct OpenedFile {
  // A QFile can be neither copied nor moved, so openFile fills an object that its caller owns.
  QFile file;
  Format format = Format::Unknown;
  // After openFile, None means that the file is open and its format is one of the three; otherwise
  // `reason` holds the text to report.
  Failure failure = Failure::None;
  QString reason;
};

// Reports through `o`: every early return sets failure and reason together, so callers test
// failure before they touch the file. On success the file position is left behind the sniffed
// bytes; streamOf, readWhole and the PNG branch of readHeader therefore go back to byte 0
// themselves.
void openFile(OpenedFile& o, const QString& path) {
  // Asked first, so that a path with nothing there is told as Missing and not as CannotOpen.
  if (!QFileInfo::exists(path)) {
    o.failure = Failure::Missing;
    o.reason = QStringLiteral("The file does not exist: ") + path;
    return;
  }
  // A pipe or a device is never opened for reading: it could hold the read for good.
  if (QString problem;
      !safeopen::openRegular(o.file, path, &problem, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    o.failure = Failure::CannotOpen;
    o.reason = cannotRead(path, problem);
    return;
  }
  const QByteArray head = o.file.read(16);
  if (head.isEmpty()) {
    o.failure = Failure::NotRecognised;
    o.reason = QStringLiteral("The file is empty");
    return;
  }
  o.format = sniff(head);
  if (o.format == Format::Unknown) {
    o.failure = Failure::NotRecognised;
    o.reason = QStringLiteral("Not a JPEG, PNG or TIFF file");
  }
}

// A C stream of its own over the opened file, from the start, for libjpeg
// and libpng, which read it in small buffers; null when there is none.
FILE* streamOf(const QFile& file) {
  // The stream gets a duplicate descriptor, so fclose() on it leaves the QFile's own one open. The
  // duplicate is closed on exec and does not leak into started programs.
  const int own = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
  FILE* fp = own >= 0 ? ::fdopen(own, "rb") : nullptr;
  if (!fp) {
    // A failed fdopen() does not take over the descriptor, so it is closed here. Once fdopen() has
    // succeeded the stream owns it, and fclose() alone releases both.
    if (own >= 0) ::close(own);
    return nullptr;
  }
  // Duplicated descriptors share one file offset, which sniffing has already moved forward;
  // without this the codec would miss the first bytes. For the same reason, reading from the
  // stream also moves the position under the QFile, so the two must not be read in turns.
  if (std::fseek(fp, 0, SEEK_SET) != 0) {
    std::fclose(fp);
    return nullptr;
  }
  return fp;
}

// "The file cannot be read", with the file's name when it has one.
QString cannotReadNamed(const QString& name) {
  return name.isEmpty() ? QStringLiteral("The file cannot be read")
                        : QStringLiteral("The file cannot be read: ") + name;
}

// The whole opened file, read rather than memory-mapped: a mapped file that
// shrinks under us (a share, another program) would end the process. `name`
// names the file in a failure's reason; empty for a file known by its
// descriptor alone.
ReadResult readWhole(QFile& file, QByteArray& bytes, const QString& name) {
  try {
    if (!file.seek(0)) return failed(Failure::CannotOpen, cannotReadNamed(name));
    // Growing the array for a very large file can throw; the handler below turns that into an
    // OutOfMemory result.
    bytes = file.readAll();
  } catch (const std::bad_alloc&) {
    return failed(Failure::OutOfMemory, QStringLiteral("Not enough memory to read ") +
                                            (name.isEmpty() ? QStringLiteral("the file") : name));
  }
  // readAll() returns whatever it got and has no failure value of its own. Only the error state
  // tells a read that broke off from one that reached the end.
  if (file.error() != QFileDevice::NoError)
    return failed(Failure::CannotOpen,
                  cannotReadNamed(name) + QStringLiteral(" (") + file.errorString() + ')');
  return {};
}

// Decodes a file opened and sniffed, of a format that was asked for.
ReadResult decodeOpened(OpenedFile& o, const ReadOptions& options, const QString& name) {
  if (o.format == Format::Jpeg) {
    FILE* fp = streamOf(o.file);
    if (!fp) return failed(Failure::CannotOpen, cannotReadNamed(name));
    // Runs when the function is left, by return or by exception, so the stream is still open while
    // jpegDecode works.
    auto close = onScopeExit([fp] { std::fclose(fp); });
    return jpegDecode(nullptr, 0, options, fp);
  }
  if (o.format == Format::Tiff) return tiffDecode(fileStream(o.file), options);
  QByteArray bytes;
  if (ReadResult r = readWhole(o.file, bytes, name); !r.ok()) return r;
  // Only PNG gets this far. decodeAs sniffs again with the earlier format as the wanted one, so a
  // file whose first bytes have changed since then is refused instead of going to another decoder.
  return decodeAs(o.format, reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()), options);
}

// The format checks come before decodeOpened, so a file of an unwanted format costs its first 16
// bytes and no decoding.
ReadResult readAs(Format wanted, const QString& path, const ReadOptions& options) {
  OpenedFile o;
  openFile(o, path);
  if (o.failure != Failure::None) return failed(o.failure, o.reason);
  if (wanted != Format::Unknown && o.format != wanted)
    return failed(Failure::NotRecognised, QStringLiteral("Not a %1 file").arg(formatName(wanted)));
  if (!options.formats.isEmpty() && !options.formats.contains(o.format))
    return failed(Failure::NotRecognised, QStringLiteral("Not a file of the formats asked for"), o.format);
  return decodeOpened(o, options, path);
}

// readAs for a descriptor the caller already holds. DontCloseHandle leaves it open afterwards, so
// closing it stays with the caller, though its file offset will have moved.
ReadResult readOpenedAs(Format wanted, int fd, const ReadOptions& options) {
  OpenedFile o;
  if (fd < 0 || !o.file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
    return failed(Failure::CannotOpen, QStringLiteral("The file cannot be read"));
  // This read starts where the descriptor stands, whereas streamOf and readWhole go back to byte
  // 0. The two agree when `fd` is handed over at the start of the file.
  const QByteArray head = o.file.read(16);
  if (head.isEmpty()) return failed(Failure::NotRecognised, QStringLiteral("The file is empty"));
  o.format = sniff(head);
  if (o.format == Format::Unknown)
    return failed(Failure::NotRecognised, QStringLiteral("Not a JPEG, PNG or TIFF file"));
  if (wanted != Format::Unknown && o.format != wanted)
    return failed(Failure::NotRecognised, QStringLiteral("Not a %1 file").arg(formatName(wanted)));
  if (!options.formats.isEmpty() && !options.formats.contains(o.format))
    return failed(Failure::NotRecognised, QStringLiteral("Not a file of the formats asked for"), o.format);
  return decodeOpened(o, options, QString());
}

ReadResult decodeBytesAs(Format wanted, const QByteArray& data, const ReadOptions& options) {
  return decodeAs(wanted, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()), options);
}

}  // namespace

QString formatName(Format f) {
  switch (f) {
    case Format::Jpeg:
      return QStringLiteral("JPEG");
    case Format::Png:
      return QStringLiteral("PNG");
    case Format::Tiff:
      return QStringLiteral("TIFF");
    case Format::Unknown:
      break;
  }
  // With no default label in the switch, a compiler can warn when a new format is added without
  // its name.
  return QStringLiteral("unknown");
}

QString failureName(Failure f) {
  switch (f) {
    case Failure::None:
      return QStringLiteral("none");
    case Failure::Missing:
      return QStringLiteral("missing");
    case Failure::CannotOpen:
      return QStringLiteral("cannot open");
    case Failure::NotRecognised:
      return QStringLiteral("not recognised");
    case Failure::Corrupt:
      return QStringLiteral("corrupt");
    case Failure::Unsupported:
      return QStringLiteral("unsupported");
    case Failure::TooLarge:
      return QStringLiteral("too large");
    case Failure::OutOfMemory:
      return QStringLiteral("out of memory");
    case Failure::EmptyImage:
      return QStringLiteral("empty picture");
    case Failure::CannotCreate:
      return QStringLiteral("cannot create");
    case Failure::WriteFailed:
      return QStringLiteral("write failed");
  }
  // Reached only by a value outside the enumerators.
  return QString();
}

ReadResult readJpeg(const QString& path, const ReadOptions& o) {
  return readAs(Format::Jpeg, path, o);
}
ReadResult readPng(const QString& path, const ReadOptions& o) {
  return readAs(Format::Png, path, o);
}
ReadResult readTiff(const QString& path, const ReadOptions& o) {
  return readAs(Format::Tiff, path, o);
}
// No single format is demanded here, but a list in the options still narrows the choice.
ReadResult read(const QString& path, const ReadOptions& o) {
  return readAs(Format::Unknown, path, o);
}
ReadResult readOpened(int fd, const ReadOptions& o) {
  return readOpenedAs(Format::Unknown, fd, o);
}

HeaderResult readHeader(const QString& path) {
  // Only the bytes the header needs are read: a picture of gigabytes costs
  // no more than a small one.
  OpenedFile o;
  openFile(o, path);
  if (o.failure != Failure::None) return headerFailed(o.failure, o.reason);
  switch (o.format) {
    case Format::Jpeg: {
      FILE* fp = streamOf(o.file);
      if (!fp) return headerFailed(Failure::CannotOpen, cannotReadNamed(path));
      auto close = onScopeExit([fp] { std::fclose(fp); });
      return jpegHeader(nullptr, 0, fp);
    }
    case Format::Tiff:
      return tiffHeader(fileStream(o.file));
    case Format::Png: {
      // The size is in the first chunk, right after the signature.
      o.file.seek(0);
      // Without the seek these bytes would begin after the 16 used for sniffing and lack the
      // signature. 4096 is an upper bound: a file of 900 bytes gives 900, and pngHeader is told
      // that size.
      const QByteArray head = o.file.read(4096);
      return pngHeader(reinterpret_cast<const uchar*>(head.constData()), size_t(head.size()));
    }
    case Format::Unknown:
      break;
  }
  // openFile already reports Unknown as a failure, so this only completes the switch.
  return headerFailed(Failure::NotRecognised, QStringLiteral("Not a JPEG, PNG or TIFF file"));
}

// Hands the file to its codec's whole-file check and returns header facts, not a picture. An empty
// `formats` accepts all three.
HeaderResult checkWhole(const QString& path, const QVector<Format>& formats) {
  OpenedFile o;
  openFile(o, path);
  if (o.failure != Failure::None) return headerFailed(o.failure, o.reason);
  if (!formats.isEmpty() && !formats.contains(o.format))
    return headerFailed(Failure::NotRecognised, QStringLiteral("Not a file of the formats asked for"),
                        o.format);
  if (o.format == Format::Tiff) return tiffCheckWhole(fileStream(o.file));
  FILE* fp = streamOf(o.file);
  if (!fp) return headerFailed(Failure::CannotOpen, cannotReadNamed(path));
  auto close = onScopeExit([fp] { std::fclose(fp); });
  // TIFF has returned above and openFile has ruled out Unknown, so what is not JPEG is PNG. A
  // fourth format would need its own branch before this line.
  return o.format == Format::Jpeg ? jpegCheckWhole(fp) : pngCheckWhole(fp);
}

ReadResult decodeJpeg(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Jpeg, d, o);
}
ReadResult decodePng(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Png, d, o);
}
ReadResult decodeTiff(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Tiff, d, o);
}
ReadResult decode(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Unknown, d, o);
}

HeaderResult decodeHeader(const QByteArray& data) {
  return headerOf(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
}

QByteArray encodeJpeg(const QImage& image, int quality, WriteResult* result) {
  return jpegEncode(image, quality, result);
}

QByteArray encodePng(const QImage& image, WriteResult* result) {
  return pngEncode(image, result);
}

QByteArray encodeTiff(const QImage& image, WriteResult* result) {
  return tiffEncode(image, result);
}

namespace {
// `encode` is called with the picture and a WriteResult to fill, and returns the finished bytes.
template <typename Encode>
WriteResult writeWith(const QImage& image, const QString& path, Encode encode) {
  WriteResult r;
  const QByteArray bytes = encode(image, &r);
  // The encoding is complete before the path is touched, so a picture the encoder refuses leaves a
  // file already there as it was.
  if (!r.ok()) return r;
  return saveBytes(bytes, path);
}
}  // namespace

WriteResult writeJpeg(const QImage& image, const QString& path, int quality) {
  // Encoded straight into the file: a large picture's JPEG is never held whole.
  filereplace::Replacement file(path);
  if (!file.open())
    return writeFailed(Failure::CannotCreate, QStringLiteral("The file cannot be created: ") + path +
                                                  QStringLiteral(" (") + file.errorString() + ')');
  // The encoder's result alone does not settle the outcome: on success commit() can still fail,
  // and on failure the device's error state decides whose fault is reported.
  const WriteResult r = codec::jpegWrite(image, quality, file.device());
  if (r.ok()) {
    if (file.commit()) return {};
    return writeFailed(Failure::WriteFailed, QStringLiteral("The file cannot be written: ") + path +
                                                 QStringLiteral(" (") + file.errorString() + ')');
  }
  // A picture the encoder refused is told as such; a file that did not take the bytes, as the disk's.
  const bool onDisk = file.device()->error() != QFileDevice::NoError;
  // Copied before abandon(), so the text is that of the failed write whatever abandon() does to
  // the device.
  const QString diskError = file.device()->errorString();
  file.abandon();
  if (!onDisk) return r;
  return writeFailed(Failure::WriteFailed, QStringLiteral("The file cannot be written: ") + path +
                                               QStringLiteral(" (") + diskError + ')');
}

// encodePng and encodeTiff fit writeWith as they are; encodeJpeg also takes a quality, and
// writeJpeg streams to the file instead.
WriteResult writePng(const QImage& image, const QString& path) {
  return writeWith(image, path, encodePng);
}

WriteResult writeTiff(const QImage& image, const QString& path) {
  return writeWith(image, path, encodeTiff);
}

}  // namespace ImageFiles
