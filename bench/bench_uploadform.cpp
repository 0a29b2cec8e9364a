// Upload form speed: colour words of a 24-megapixel JPEG, and importing a
// batch list of 1,000 rows with 1,000 small pictures and their thumbnails.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "platform/ImageFiles.h"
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

static void BM_ImportBatchList1000(benchmark::State& state) {
  const QString& path = batchList();
  for (auto _ : state) {
    const uploadform::BatchImport r = uploadform::importBatchList(path, false, QString());
    if (r.rows.size() != 1000) state.SkipWithError("the list did not import");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ImportBatchList1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
