// Upload form speed: colour words of a 24-megapixel JPEG, and importing a
// batch list of 1,000 rows with their thumbnails, of small, 6-MP and 24-MP
// pictures, the way the window imports it (the list read aside, the pictures
// on worker threads, the window's events let run meanwhile) with the longest
// pause of the event loop. The pictures are made once per run in a temporary
// folder: eight different ones per size, each under 125 names (hard links),
// so the set stays in memory as a publisher's folder read a second time would.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

#include <atomic>

#include "platform/ImageFiles.h"
#include "platform/RunAside.h"
#include "upload/BatchList.h"
#include "upload/ColourWords.h"

namespace {
QTemporaryDir& workDir() {
  static QTemporaryDir dir;
  return dir;
}

// A picture with some structure, so the encoder and decoder do real work.
QImage pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255);
  }
  return img;
}

QStringList words() {
  QStringList texts;
  for (int w = 0; w < uploadform::kColourWordCount; ++w)
    texts << QString::fromLatin1(uploadform::colourWordKey(w));
  return texts;
}

const QString& bigJpeg() {
  static const QString path = [] {
    const QString p = workDir().filePath("big.jpg");
    ImageFiles::writeJpeg(pattern(6000, 4000), p, 90);
    return p;
  }();
  return path;
}

const QString& batchList() {
  static const QString path = [] {
    const QDir dir(workDir().path());
    const QByteArray small = ImageFiles::encodeJpeg(pattern(320, 240), 85);
    QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
    for (int i = 0; i < 1000; ++i) {
      const QString name = QStringLiteral("art%1.jpg").arg(i);
      QFile f(dir.filePath(name));
      f.open(QIODevice::WriteOnly);
      f.write(small);
      list += name.toUtf8() + ";Title " + QByteArray::number(i) + ";Abstract;Ann;Red,Sea;12,5;5;\n";
    }
    const QString p = dir.filePath("list.csv");
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(list);
    return p;
  }();
  return path;
}
}  // namespace

// What the program does: decode at a reduced size, then the 25 x 25 sample.
static void BM_ColourWords24MP(benchmark::State& state) {
  const QString& path = bigJpeg();
  for (auto _ : state) {
    QString error;
    const QImage picture = uploadform::readPictureForColours(path, &error);
    benchmark::DoNotOptimize(uploadform::colourKeywords(picture, words()));
  }
}
BENCHMARK(BM_ColourWords24MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same from a full-size decode, for comparison.
static void BM_ColourWords24MPFullDecode(benchmark::State& state) {
  const QString& path = bigJpeg();
  for (auto _ : state) {
    const QImage picture = ImageFiles::read(path).image;
    benchmark::DoNotOptimize(uploadform::colourKeywords(picture, words()));
  }
}
BENCHMARK(BM_ColourWords24MPFullDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A photograph's look: gradients with a little grain, so the files have the
// size of real ones (a few bits per pixel at quality 90).
QImage photoLike(int w, int h, quint32 seed) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 28) - 8;
      line[x] = qRgb(qBound(0, x * 255 / w + grain, 255), qBound(0, y * 255 / h - grain, 255),
                     qBound(0, ((x + y) * 200) / (w + h) + grain / 2, 255));
    }
  }
  return img;
}

// 1,000 rows naming pictures of the given size in a folder of their own.
QString batchListOf(int w, int h) {
  const QDir dir(workDir().path());
  const QString sub = QStringLiteral("set%1x%2").arg(w).arg(h);
  dir.mkpath(sub);
  const QDir folder(dir.filePath(sub));
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  for (int k = 0; k < 8; ++k)
    ImageFiles::writeJpeg(photoLike(w, h, quint32(k + 1)), folder.filePath(QStringLiteral("art%1.jpg").arg(k)), 90);
  for (int i = 0; i < 1000; ++i) {
    const QString name = QStringLiteral("art%1.jpg").arg(i);
    if (i >= 8)
      ::link(QFile::encodeName(folder.filePath(QStringLiteral("art%1.jpg").arg(i % 8))).constData(),
             QFile::encodeName(folder.filePath(name)).constData());
    list += name.toUtf8() + ";Title " + QByteArray::number(i) + ";Abstract;Ann;Red,Sea;12,5;5;\n";
  }
  const QString p = folder.filePath("list.csv");
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(list);
  return p;
}

// The window's import: the list read aside, this thread letting events run
// and reading the count, and a timer of this thread measuring the longest
// time they could not run.
void importAsTheWindowDoes(benchmark::State& state, const QString& path) {
  // The pictures' size on disk: decoding costs about in proportion to it.
  state.counters["picture_MB"] = double(QFileInfo(QFileInfo(path).dir().filePath("art0.jpg")).size()) / 1e6;
  qint64 longestGap = 0;
  for (auto _ : state) {
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    tick.start();
    sinceTick.start();
    std::atomic<int> done{0};
    const uploadform::BatchImport r = runAside(
        [&done, path] { return uploadform::importBatchList(path, false, QString(), [&done](int d, int) { done = d; }); },
        [&done] { benchmark::DoNotOptimize(done.load()); });
    longestGap = std::max(longestGap, sinceTick.elapsed());
    if (r.rows.size() != 1000 || r.thumbnails.value(999).isNull()) state.SkipWithError("the list did not import");
    benchmark::DoNotOptimize(r);
  }
  state.counters["max_gap_ms"] = double(longestGap);
}

static void BM_ImportBatchList1000(benchmark::State& state) {
  importAsTheWindowDoes(state, batchList());
}
BENCHMARK(BM_ImportBatchList1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_ImportBatchList1000x6MP(benchmark::State& state) {
  static const QString path = batchListOf(3000, 2000);
  importAsTheWindowDoes(state, path);
}
BENCHMARK(BM_ImportBatchList1000x6MP)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_ImportBatchList1000x24MP(benchmark::State& state) {
  static const QString path = batchListOf(6000, 4000);
  importAsTheWindowDoes(state, path);
}
BENCHMARK(BM_ImportBatchList1000x24MP)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
