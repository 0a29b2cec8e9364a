#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/SafeOpen.h"

// The batch list file: semicolon-separated UTF-8 text, a header line whose
// last field is "Limited Edition", then one artwork per line naming a picture
// file that lies beside the list file.
namespace uploadform {

constexpr int kBatchColumns = 8;
constexpr int kThumbnailSide = 50;

// The lines of the file's text: UTF-8 (a byte-order mark skipped), lines
// ending at CR LF, LF or CR. A line end at the very end makes no empty line.
QStringList batchLines(const QByteArray& bytes);
// The same lines as bytes, handed to `take` in order until it returns false.
void forEachBatchLine(const QByteArray& bytes, const std::function<bool(QByteArrayView line)>& take);

// The limits of a list file, far above any list a person makes (1,000 rows
// are uploaded at most): a refused list is never shown.
constexpr qint64 kMaxBatchListBytes = 64 * 1024 * 1024;
constexpr int kMaxBatchLineBytes = 64 * 1024;
// The rows read of a list: ten times what one upload takes. The rest of a
// longer list is not read, and the person is told.
constexpr int kMaxBatchRows = 10000;

// The first line of the file's bytes longer than maxBytes (its line end not
// counted): 0 for the header, n for the n-th artwork row (blank lines are no
// rows); -1 when every line fits.
int overlongBatchLine(const QByteArray& bytes, int maxBytes);

// A line cut at every ";"; quotes and blanks belong to the fields.
QStringList batchFields(const QString& line);

// Whether a header line's last field is "Limited Edition" (any letter case).
bool isBatchHeader(const QString& line);

// The cells of one artwork row: the first eight fields, empty cells for the
// missing ones, keywords lower-cased, and for an artist account the company
// name as the artist.
QStringList batchRowCells(const QString& line, bool isArt, const QString& companyName);

// Whether a name is a plain file name: no folder part, no "..", no drive, no NUL.
bool isPlainFileName(const QString& name);

// The thumbnail size of a picture: 50 on its longer side, the other side in
// proportion and cut toward zero, never below 1.
QSize thumbnailSize(const QSize& picture);

struct BatchImport {
  enum class Outcome { Empty, HeaderOnly, Rows, BadHeader, Refused };
  Outcome outcome = Outcome::Empty;
  QVector<QStringList> rows;   // eight cells each
  QVector<QImage> thumbnails;  // by row; null where the picture is missing
  QString message;             // why a list was refused, naming the row
  bool rowsLeftOut = false;    // the list had more than kMaxBatchRows rows
  // The list's folder, held open: the rows' files are opened in it.
  std::shared_ptr<safeopen::PinnedFolder> folder;
  bool headerMatched() const { return outcome == Outcome::HeaderOnly || outcome == Outcome::Rows; }
};

// Told on the calling thread, while the pictures are read on worker threads,
// how many of them are done; the window repaints and answers there.
using ImportProgress = std::function<void(int done, int total)>;

// Reads a list file and the pictures it names from the list's own folder. A
// header that does not match, a row naming something other than a plain file
// name, a row whose file the upload would refuse (a link, a pipe or anything
// but a regular file, also when it became one after its check), a picture
// that is not a readable JPEG or TIFF, a file over kMaxBatchListBytes or a
// line over kMaxBatchLineBytes refuses the whole list: no row of it is kept. A missing picture only leaves
// its row without a thumbnail. Rows past kMaxBatchRows are not read (rowsLeftOut).
BatchImport importBatchList(const QString& listPath, bool isArt, const QString& companyName,
                            const ImportProgress& progress = {});

// The thumbnail of a picture file in the list's folder, read by its content
// (JPEG or TIFF only) through the folder held open: a file that is no longer
// a regular file of that folder is refused with the reason in *error.
QImage batchThumbnail(const safeopen::PinnedFolder& folder, const QString& name, QString* error);

}  // namespace uploadform
