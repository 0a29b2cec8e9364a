#include "upload/BatchList.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ImageFiles.h"
#include "platform/Quitting.h"
#include "platform/SafeOpen.h"
#include "platform/ScopeExit.h"
#include "platform/ThreadPriority.h"

namespace uploadform {

namespace {
const QString kLimitedEdition = QStringLiteral("Limited Edition");
constexpr int kKeywordsColumn = 4;
constexpr int kArtistColumn = 3;

QString rowName(int row, const QString& name) {
  return QStringLiteral("Row %1 (\"%2\")").arg(row).arg(name);
}
}  // namespace

void forEachBatchLine(const QByteArray& bytes, const std::function<bool(QByteArrayView line)>& take) {
  qsizetype start = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
  const qsizetype size = bytes.size();
  // CR and LF never occur inside a UTF-8 sequence: the lines are cut on the bytes.
  for (qsizetype i = start; i < size; ++i) {
    const char c = bytes.at(i);
    if (c != '\r' && c != '\n') continue;
    if (!take(QByteArrayView(bytes).sliced(start, i - start))) return;
    if (c == '\r' && i + 1 < size && bytes.at(i + 1) == '\n') ++i;
    start = i + 1;
  }
  if (start < size) take(QByteArrayView(bytes).sliced(start));
}

QStringList batchLines(const QByteArray& bytes) {
  QStringList lines;
  forEachBatchLine(bytes, [&lines](QByteArrayView line) {
    lines << QString::fromUtf8(line);
    return true;
  });
  return lines;
}

int overlongBatchLine(const QByteArray& bytes, int maxBytes) {
  int row = 0;  // artwork rows so far, as the import counts them
  bool header = true;
  qsizetype start = 0;
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i <= size; ++i) {
    const bool end = i == size || bytes.at(i) == '\r' || bytes.at(i) == '\n';
    if (!end) continue;
    const qsizetype length = i - start;
    if (!header && length > 0) ++row;
    if (length > maxBytes) return header ? 0 : row;
    if (i < size) header = false;
    if (i + 1 < size && bytes.at(i) == '\r' && bytes.at(i + 1) == '\n') ++i;
    start = i + 1;
  }
  return -1;
}

QStringList batchFields(const QString& line) {
  return line.split(QLatin1Char(';'));
}

bool isBatchHeader(const QString& line) {
  if (line.isEmpty()) return false;
  return batchFields(line).last().compare(kLimitedEdition, Qt::CaseInsensitive) == 0;
}

QStringList batchRowCells(const QString& line, bool isArt, const QString& companyName) {
  const QStringList fields = batchFields(line);
  QStringList cells;
  for (int k = 0; k < kBatchColumns; ++k) {
    QString cell = k < fields.size() ? fields.at(k) : QString();
    if (k == kKeywordsColumn) cell = cell.toLower();
    cells << cell;
  }
  if (isArt) cells[kArtistColumn] = companyName;
  return cells;
}

bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) || c == QLatin1Char(':'))
      return false;
  return true;
}

QSize thumbnailSize(const QSize& picture) {
  const double w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0) return {};
  int tw, th;
  if (h < w) {
    tw = kThumbnailSide;
    th = int(h / w * kThumbnailSide);
  } else {
    tw = int(w / h * kThumbnailSide);
    th = kThumbnailSide;
  }
  return QSize(qMax(1, tw), qMax(1, th));
}

QImage batchThumbnail(const safeopen::PinnedFolder& folder, const QString& name, QString* error) {
  // Opened inside the held folder, as the check before it opened it: a
  // file swapped meanwhile for a pipe, a link or a folder is refused here,
  // never waited on or followed.
  QString problem;
  const int fd = folder.openFile(name, &problem);
  if (fd < 0) {
    if (error) *error = problem;
    return {};
  }
  auto close = onScopeExit([fd] { ::close(fd); });
  // One pass over the file: its first bytes name the format, and a JPEG or
  // TIFF is decoded whole near the size it is shown at (a 24-MP picture costs
  // an eighth of its pixels). A camera's preview inside it is never taken: it
  // may be older than the picture, or whole where the picture is cut.
  ImageFiles::ReadOptions options;
  options.formats = {ImageFiles::Format::Jpeg, ImageFiles::Format::Tiff};
  options.reducedSize = QSize(2 * kThumbnailSide, 2 * kThumbnailSide);
  const ImageFiles::ReadResult r = ImageFiles::readOpened(fd, options);
  if (!r.ok()) {
    if (error) {
      switch (r.failure) {
        case ImageFiles::Failure::Missing:
        case ImageFiles::Failure::CannotOpen:
          *error = QStringLiteral("%1 cannot be read").arg(name);
          break;
        case ImageFiles::Failure::NotRecognised:
          *error = QStringLiteral("%1 is not a JPEG or TIFF picture").arg(name);
          break;
        default:
          *error = QStringLiteral("%1 cannot be read as a picture: %2").arg(name, r.reason);
      }
    }
    return {};
  }
  // The thumbnail keeps the proportions of the picture as it is shown (upright).
  const QSize size = thumbnailSize(r.storedSize);
  return r.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {
struct ThumbnailJob {
  int index;        // into the import's rows
  QString name;     // the file's name in the list's folder
  QString rowText;  // "Row n ("name")"
};

struct ThumbnailFailure {
  int job = -1;  // the first job, in row order, whose picture was refused
  QString message;
};

// The thumbnails of the jobs, read on worker threads; the calling thread
// waits and reports how many are done. Jobs after a refused one are skipped:
// the first refusal in row order is the one reported.
ThumbnailFailure readThumbnails(const safeopen::PinnedFolder& folder, const QVector<ThumbnailJob>& jobs,
                                QVector<QImage>& thumbnails, const ImportProgress& progress) {
  ThumbnailFailure out;
  const int total = int(jobs.size());
  if (total == 0) return out;
  QVector<QString> errors(total);
  std::atomic<int> next{0}, done{0}, firstFailed{INT_MAX};
  std::mutex mutex;
  std::condition_variable finished;
  QImage* images = thumbnails.data();  // detached once, before the workers share it
  auto work = [&] {
    for (int j = next++; j < total; j = next++) {
      // Once the program is on its way out the rest is skipped: nobody
      // will see the list.
      if (j < firstFailed.load() && !quitting::requested()) {
        QString error;
        QImage image;
        try {
          image = batchThumbnail(folder, jobs.at(j).name, &error);
        } catch (const std::exception& e) {  // nothing may leave a worker thread
          error = QString::fromLocal8Bit(e.what());
        }
        if (image.isNull()) {
          errors[j] = error;
          int seen = firstFailed.load();
          while (j < seen && !firstFailed.compare_exchange_weak(seen, j)) {
          }
        } else {
          images[jobs.at(j).index] = std::move(image);
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (++done == total) finished.notify_all();
    }
  };
  const int threads = qBound(1, QThread::idealThreadCount(), total);
  std::vector<std::thread> workers;
  // With progress to report, this thread only waits; otherwise it works too.
  for (int t = progress ? 0 : 1; t < threads; ++t)
    workers.emplace_back([&work] {
      threadpriority::lowerThisThread();
      work();
    });
  if (progress) {
    std::unique_lock<std::mutex> lock(mutex);
    while (done < total) {
      finished.wait_for(lock, std::chrono::milliseconds(20));
      const int now = done;
      lock.unlock();
      progress(now, total);
      lock.lock();
    }
  } else {
    work();
  }
  for (std::thread& t : workers) t.join();
  if (firstFailed < INT_MAX) {
    out.job = firstFailed;
    out.message = jobs.at(firstFailed).rowText + QStringLiteral(": ") + errors.at(firstFailed);
  }
  return out;
}

BatchImport refused(const QString& message) {
  BatchImport out;
  out.outcome = BatchImport::Outcome::Refused;
  out.message = message;
  return out;
}
}  // namespace

BatchImport importBatchList(const QString& listPath, bool isArt, const QString& companyName,
                            const ImportProgress& progress) {
  BatchImport out;
  const QString listName = QFileInfo(listPath).fileName();
  // A pipe chosen as the list would hold the import until someone writes.
  QString problem;
  const int fd = safeopen::openRegular(listPath, &problem);
  QFile file;
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    if (fd >= 0) ::close(fd);
    return refused(QStringLiteral("The list file cannot be read: %1").arg(listName));
  }
  // The limits are checked on the bytes, before any text is made of them.
  if (file.size() > kMaxBatchListBytes)
    return refused(QStringLiteral("The list file is larger than %1 MB: %2")
                       .arg(kMaxBatchListBytes / (1024 * 1024))
                       .arg(listName));
  // As much as the file holds: a buffer of the limit, taken and given back
  // for every list, costs the end of an import (and a quit) a moment.
  const QByteArray bytes = file.read(qBound<qint64>(0, file.size(), kMaxBatchListBytes));
  file.close();
  // The rows are taken as the lines come, up to kMaxBatchRows: text is made
  // of no line past them, so a list of millions of short rows costs no
  // more than one of ten thousand.
  QStringList lines;
  int rows = 0, overlong = -1;
  bool header = true;
  forEachBatchLine(bytes, [&](QByteArrayView line) {
    if (line.size() > kMaxBatchLineBytes) {
      overlong = header ? 0 : rows + 1;
      return false;
    }
    if (!header && !line.isEmpty()) {
      if (rows == kMaxBatchRows) {
        out.rowsLeftOut = true;
        return false;
      }
      ++rows;
    }
    header = false;
    lines << QString::fromUtf8(line);
    return true;
  });
  if (overlong >= 0)
    return refused(
        (overlong == 0 ? QStringLiteral("The header line") : QStringLiteral("Row %1").arg(overlong)) +
        QStringLiteral(": the line is longer than %1 KB").arg(kMaxBatchLineBytes / 1024));
  if (lines.isEmpty()) return out;
  if (!isBatchHeader(lines.first())) {
    out.outcome = BatchImport::Outcome::BadHeader;
    out.rowsLeftOut = false;
    return out;
  }
  // The folder is held open from here on: the rows' files are opened in it,
  // here and at the upload, whatever its name leads to later.
  const QString folderPath = QFileInfo(listPath).absolutePath();
  const std::shared_ptr<safeopen::PinnedFolder> folder = safeopen::PinnedFolder::pin(folderPath, &problem);
  if (!folder) return refused(problem);
  // The pictures are read together once the rows are known; a row refused
  // by its name still loses to a picture of an earlier row refused.
  QVector<ThumbnailJob> jobs;
  auto refuse = [&](const QString& message) {
    const ThumbnailFailure earlier = readThumbnails(*folder, jobs, out.thumbnails, progress);
    return refused(earlier.job >= 0 ? earlier.message : message);
  };
  for (int i = 1; i < lines.size(); ++i) {
    if (lines.at(i).isEmpty()) continue;  // a blank line names no artwork
    const QStringList cells = batchRowCells(lines.at(i), isArt, companyName);
    const int row = int(out.rows.size()) + 1;
    const QString& name = cells.first();
    if (!isPlainFileName(name))
      return refuse(rowName(row, name) + QStringLiteral(": not the name of a file beside the list file"));
    // The upload's own rule, so that nothing is registered that it would not
    // send: no link, no pipe or device.
    const QString why = folder->fileProblem(name);
    const bool missing = why == QLatin1String("the file was not found");
    if (!why.isEmpty() && !missing) return refuse(rowName(row, name) + QStringLiteral(": ") + why);
    if (!missing) jobs.append({int(out.rows.size()), name, rowName(row, name)});
    out.rows << cells;
    out.thumbnails << QImage();
  }
  const ThumbnailFailure failure = readThumbnails(*folder, jobs, out.thumbnails, progress);
  if (failure.job >= 0) return refused(failure.message);
  out.outcome = out.rows.isEmpty() ? BatchImport::Outcome::HeaderOnly : BatchImport::Outcome::Rows;
  out.folder = folder;
  return out;
}

}  // namespace uploadform
