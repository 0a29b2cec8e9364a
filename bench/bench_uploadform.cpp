// Upload form speed: colour words of a 24-megapixel JPEG, and importing a
// batch list of 1,000 rows with their thumbnails, of small, 6-MP and 24-MP
// pictures, the way the window imports it (the list read aside, the pictures
// on worker threads, the window's events let run meanwhile) with the longest
// pause of the event loop. The pictures are made once per run in a temporary
// folder: eight different ones per size, each named by 125 rows of the list,
// so the set stays in memory as a publisher's folder read a second time would.
// The 24-MP imports once more with every core kept busy by other processes,
// beside the pause those processes give a window that waits on nothing.
//
// Two kinds of 24-MP set: the smooth synthetic one (4:4:4, about 3 MB, no
// EXIF), and camera-like files (4:2:2 at quality 90, grain enough for the
// 8-10 MB of a real photo), once with the camera's 160 x 120 EXIF preview
// and once without it. Every row costs one reduced decode of the picture
// itself, whose entropy decoding reads the whole file; the preview is never
// taken for it. The 24-MP rows take turns with the decode floor: libjpeg's
// own 1/8 decode of the same 1,000 files, in this process, on as many
// threads as the import has, each thread taking the next file.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// libjpeg wants stdio first.
#include <jpeglib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/ImageFiles.h"
#include "platform/PendingEvents.h"
#include "platform/SafeOpen.h"
#include "support/CameraJpeg.h"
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

// Gradients with grain: grain(seed) gives each pixel's, from a running seed.
template <typename Grain>
QImage gradients(int w, int h, quint32 seed, Grain grain) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int g = grain(seed);
      line[x] = qRgb(qBound(0, x * 255 / w + g, 255), qBound(0, y * 255 / h - g, 255),
                     qBound(0, ((x + y) * 200) / (w + h) + g / 2, 255));
    }
  }
  return img;
}

// A photograph's look: gradients with a little grain, so the files have the
// size of real ones (a few bits per pixel at quality 90).
QImage photoLike(int w, int h, quint32 seed) {
  return gradients(w, h, seed, [](quint32 s) { return int(s >> 28) - 8; });
}

// A camera's photograph: the same gradients with the grain of a real one's
// detail, so that at quality 90 and 4:2:2 a 24-MP file has 8-10 MB.
QImage cameraLike(int w, int h, quint32 seed) {
  return gradients(w, h, seed, [](quint32 s) { return int((s >> 16) % 65) - 32; });
}

enum class Kind { Synthetic, Camera, CameraWithoutPreview };

QString kindName(Kind kind) {
  switch (kind) {
    case Kind::Synthetic:
      return QStringLiteral("24-MP synthetic JPEGs");
    case Kind::Camera:
      return QStringLiteral("24-MP camera JPEGs with their preview");
    case Kind::CameraWithoutPreview:
      break;
  }
  return QStringLiteral("24-MP camera JPEGs without a preview");
}

// The eight different pictures of a set.
void writePictures(const QDir& folder, int w, int h, Kind kind) {
  for (int k = 0; k < 8; ++k) {
    const QString path = folder.filePath(QStringLiteral("art%1.jpg").arg(k));
    if (kind == Kind::Synthetic) {
      ImageFiles::writeJpeg(photoLike(w, h, quint32(k + 1)), path, 90);
      continue;
    }
    const QImage picture = cameraLike(w, h, quint32(k + 1));
    QByteArray bytes = camerajpeg::encode(picture, 90, 2, 1);
    if (kind == Kind::Camera) bytes = camerajpeg::withExifPreview(bytes, camerajpeg::preview(picture));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
}

// 1,000 rows naming pictures of the given size in a folder of their own.
QString batchListOf(int w, int h, Kind kind = Kind::Synthetic) {
  const QDir dir(workDir().path());
  const QString sub = QStringLiteral("set%1x%2-%3").arg(w).arg(h).arg(int(kind));
  static QHash<QString, QString> made;  // each set is written once per run
  if (made.contains(sub)) return made.value(sub);
  dir.mkpath(sub);
  const QDir folder(dir.filePath(sub));
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  writePictures(folder, w, h, kind);
  for (int i = 0; i < 1000; ++i) {
    // A file with a second name is refused at import: rows repeat the names.
    const QString name = QStringLiteral("art%1.jpg").arg(i % 8);
    list += name.toUtf8() + ";Title " + QByteArray::number(i) + ";Abstract;Ann;Red,Sea;12,5;5;\n";
  }
  const QString p = folder.filePath("list.csv");
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(list);
  made.insert(sub, p);
  return p;
}

// One file's 1/8 decode with libjpeg, every row read and dropped; false
// when libjpeg gave up on it.
bool decodeAnEighth(const QByteArray& path) {
  std::FILE* in = std::fopen(path.constData(), "rb");
  if (!in) return false;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jmp_buf failed;
  jerr.error_exit = [](j_common_ptr c) { std::longjmp(*static_cast<jmp_buf*>(c->client_data), 1); };
  cinfo.client_data = &failed;
  bool ok = false;
  if (setjmp(failed) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    // libjpeg's own row, freed with the decoder even when it gives up.
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 cinfo.output_width * JDIMENSION(cinfo.output_components), 1);
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    ok = true;
  }
  jpeg_destroy_decompress(&cinfo);
  std::fclose(in);
  return ok;
}

// The decode floor: the list's 1,000 pictures decoded at 1/8 by libjpeg on
// as many threads as the import has; seconds, or -1 when a decode failed.
double floorSeconds(const QString& listPath) {
  const QDir folder = QFileInfo(listPath).dir();
  std::vector<QByteArray> files;
  for (int i = 0; i < 1000; ++i)
    files.push_back(QFile::encodeName(folder.filePath(QStringLiteral("art%1.jpg").arg(i % 8))));
  std::atomic<size_t> next{0};
  std::atomic_bool ok{true};
  QElapsedTimer clock;
  clock.start();
  std::vector<std::thread> threads;
  for (int t = 0; t < QThread::idealThreadCount(); ++t)
    threads.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < files.size();)
        if (!decodeAnEighth(files[i])) ok = false;
    });
  for (auto& thread : threads) thread.join();
  return ok ? clock.nsecsElapsed() / 1e9 : -1;
}

// The window's import: the list read aside, this thread letting events run
// and reading the count, and a timer of this thread measuring the longest
// time they could not run. With `floor`, each import takes turns with the
// decode floor over the same files, and the ratio of the two is reported.
void importAsTheWindowDoes(benchmark::State& state, const QString& path, bool floor = false,
                           const QString& what = QString()) {
  // The pictures' size on disk: decoding costs about in proportion to it.
  state.counters["picture_MB"] = double(QFileInfo(QFileInfo(path).dir().filePath("art0.jpg")).size()) / 1e6;
  qint64 longestGap = 0;
  double importSeconds = 0, eighths = 0;
  for (auto _ : state) {
    QElapsedTimer importing;
    importing.start();
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    tick.start();
    sinceTick.start();
    // The count goes to this thread as the window's bar gets it.
    QObject bar;
    int shownDone = 0;
    const uploadform::BatchImport r = runAside([&bar, &shownDone, path] {
      int shown = -1;
      return uploadform::importBatchList(
          path, false, QString(), [&bar, &shownDone, shown](int d, int) mutable {
            if (d == shown) return;
            shown = d;
            QMetaObject::invokeMethod(
                &bar, [&shownDone, d] { shownDone = d; }, Qt::QueuedConnection);
          });
    });
    benchmark::DoNotOptimize(shownDone);
    longestGap = std::max(longestGap, sinceTick.elapsed());
    importSeconds += importing.nsecsElapsed() / 1e9;
    if (r.rows.size() != 1000 || r.thumbnails.value(999).isNull())
      state.SkipWithError("the list did not import");
    benchmark::DoNotOptimize(r);
    if (floor) {
      state.PauseTiming();
      const double decode = floorSeconds(path);
      state.ResumeTiming();
      if (decode < 0) {
        state.SkipWithError("libjpeg could not decode the pictures");
        break;
      }
      eighths += decode;
    }
  }
  if (floor && eighths > 0) {
    state.counters["floor_ms"] = eighths * 1000 / double(state.iterations());
    state.counters["vs_floor"] = importSeconds / eighths;
    std::printf(
        "%s: import %.0f ms, libjpeg's 1/8 decode on %d threads %.0f ms, %.2f x (goal <= 1.1 x: %s)\n",
        qPrintable(what), importSeconds * 1000 / double(state.iterations()), QThread::idealThreadCount(),
        eighths * 1000 / double(state.iterations()), importSeconds / eighths,
        importSeconds <= 1.1 * eighths ? "met" : "MISSED");
  }
  state.counters["max_gap_ms"] = double(longestGap);
  state.counters["threads"] = QThread::idealThreadCount();
}

static void BM_ImportBatchList1000(benchmark::State& state) {
  importAsTheWindowDoes(state, batchList());
}
BENCHMARK(BM_ImportBatchList1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 1,000 rows of w x h pictures of one kind. Camera-like files are marked by
// whether they carry the camera's preview.
static void BM_ImportBatchList1000Of(benchmark::State& state, int w, int h, Kind kind) {
  const QString path = batchListOf(w, h, kind);
  if (kind != Kind::Synthetic) state.counters["preview"] = kind == Kind::Camera ? 1 : 0;
  // The 24-MP rows against the decode floor; the goal is within 1.1 x of it.
  importAsTheWindowDoes(state, path, w * h >= 24'000'000, QStringLiteral("1,000 rows of ") + kindName(kind));
}
BENCHMARK_CAPTURE(BM_ImportBatchList1000Of, 6MP, 3000, 2000, Kind::Synthetic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportBatchList1000Of, 24MP, 6000, 4000, Kind::Synthetic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportBatchList1000Of, 24MPCameraWithPreview, 6000, 4000, Kind::Camera)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportBatchList1000Of, 24MPCameraWithoutPreview, 6000, 4000, Kind::CameraWithoutPreview)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportBatchList1000Of, 6MPCameraWithoutPreview, 3000, 2000, Kind::CameraWithoutPreview)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Every core kept busy by other processes (one spinning child per core), as
// on a machine that builds or renders meanwhile. The children end with it,
// or with this process.
class BusyCores {
 public:
  explicit BusyCores(int n) {
    for (int i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) m_children.push_back(pid);
    }
  }
  ~BusyCores() {
    for (const pid_t pid : m_children) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

 private:
  std::vector<pid_t> m_children;
};

// The longest gap of the same 5 ms tick while the loop waits as long on a
// step aside that only sleeps: what the busy machine itself takes from the
// window's thread, with no import at all.
qint64 idleGapMs(qint64 forMs) {
  qint64 longestGap = 0;
  QElapsedTimer sinceTick;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  tick.start();
  sinceTick.start();
  runAside([forMs] { std::this_thread::sleep_for(std::chrono::milliseconds(forMs)); });
  return std::max(longestGap, sinceTick.elapsed());
}

// The 24-MP imports with every core busy: the window's pause is what the
// workers, below the window's priority, leave it, judged beyond the pause
// the same busy cores give a window that waits on nothing, right after.
static void BM_ImportBatchList1000OnBusyCores(benchmark::State& state, Kind kind) {
  const QString path = batchListOf(6000, 4000, kind);
  const BusyCores busy(QThread::idealThreadCount());
  state.counters["busy_processes"] = QThread::idealThreadCount();
  QElapsedTimer importing;
  importing.start();
  importAsTheWindowDoes(state, path);
  const qint64 took = importing.elapsed() / std::max<qint64>(1, state.iterations());
  const double pause = state.counters["max_gap_ms"];
  const double idle = double(idleGapMs(took));
  state.counters["idle_gap_ms"] = idle;
  std::printf(
      "1,000 rows of %s with every core busy: longest window pause %.0f ms with %d busy processes, beside "
      "%.0f ms for a window that waits %lld ms on nothing: added %.0f ms (goal: added < 100 ms: %s)\n",
      qPrintable(kindName(kind)), pause, QThread::idealThreadCount(), idle, static_cast<long long>(took),
      pause - idle, pause - idle < 100 ? "met" : "MISSED");
}
BENCHMARK_CAPTURE(BM_ImportBatchList1000OnBusyCores, 24MP, Kind::Synthetic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportBatchList1000OnBusyCores, 24MPCameraWithoutPreview, Kind::CameraWithoutPreview)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One row's thumbnail of a 24-MP picture on one thread: what each worker
// pays per picture.
static void BM_RowThumbnail24MP(benchmark::State& state, Kind kind) {
  const QString picture = QFileInfo(batchListOf(6000, 4000, kind)).dir().filePath("art0.jpg");
  // Read as the import reads it: by name inside the list's folder, held open.
  QString problem;
  const auto folder = safeopen::PinnedFolder::pin(QFileInfo(picture).path(), &problem);
  if (!folder) return state.SkipWithError(qPrintable(problem));
  for (auto _ : state) {
    QString error;
    const QImage thumbnail = uploadform::batchThumbnail(*folder, QFileInfo(picture).fileName(), &error);
    if (thumbnail.isNull()) state.SkipWithError("no thumbnail");
    benchmark::DoNotOptimize(thumbnail);
  }
  state.counters["picture_MB"] = double(QFileInfo(picture).size()) / 1e6;
}
BENCHMARK_CAPTURE(BM_RowThumbnail24MP, Synthetic, Kind::Synthetic)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_RowThumbnail24MP, CameraWithPreview, Kind::Camera)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_RowThumbnail24MP, CameraWithoutPreview, Kind::CameraWithoutPreview)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
