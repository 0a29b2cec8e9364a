// One certificate of authenticity: drawing the 3508 x 2480 page (backdrop,
// title, artwork, details, logos, pay-off) and saving it as a JPEG.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "orders/CertificateLayout.h"
#include "orders/CertificatePage.h"
#include "platform/ImageFiles.h"

namespace {
// Makes the one QGuiApplication that painting text and images needs, on the first call only, and
// makes none if an application object already exists. Qt keeps references to argc and argv, so
// they are static and outlive the call. The object is never deleted.
void ensureApp() {
  static int argc = 1;
  static char name[] = "bench_certificate";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
}

// Red rises from left to right and green from top to bottom, with blue fixed at 128. In a picture
// 3508 wide, x = 1754 gives 1754 * 255 / 3508 = 127, and the last column gives 254. With alpha,
// opacity climbs along the diagonal from 0 to 255 and starts again every 256 pixels, so logos hold
// every degree of transparency.
QImage gradient(int w, int h, bool alpha) {
  QImage i(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    // Both formats take 32 bits a pixel, which is what lets a row be written as QRgb.
    QRgb* line = reinterpret_cast<QRgb*>(i.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgba(x * 255 / w, y * 255 / h, 128, alpha ? (x + y) % 256 : 255);
  }
  return i;
}

certificate::Content content() {
  certificate::Content c;
  c.texts.title = QStringLiteral("Certificate of Authenticity");
  c.texts.labelTitle = QStringLiteral("Title");
  c.texts.labelArtist = QStringLiteral("Artist");
  c.texts.labelDate = QStringLiteral("Print Date");
  c.texts.labelSize = QStringLiteral("Print Size");
  c.texts.labelPaper = QStringLiteral("Paper Type");
  c.texts.labelMethod = QStringLiteral("Print Method");
  c.texts.labelPrintedBy = QStringLiteral("Printed by");
  c.texts.labelEdition = QStringLiteral("Limited Edition");
  c.texts.labelSignature = QStringLiteral("Signature/Stamp");
  c.texts.payOff1 = QStringLiteral(
      "This Certificate of Authenticity certifies that the associated print has been produced to the highest "
      "possible standards.");
  c.texts.payOff2 = QStringLiteral(
      "Premium Printers, Ink, Media and Custom Profiling, enable the highest possible Print Quality.");
  c.texts.payOff3 = QStringLiteral(" © Tessivo");
  c.backdrop = gradient(3508, 2480, false);  // the shipped backdrop's size
  c.preview = gradient(2400, 1800, false);
  c.serviceLogo = gradient(1000, 300, true);
  c.customerLogo = gradient(1200, 800, true);
  c.canvas = true;
  // 900 x 675 keeps the 4:3 shape of the 2400 x 1800 preview.
  c.artPixelWidth = 900;
  c.artPixelHeight = 675;
  c.widthText = QStringLiteral("60");
  c.heightText = QStringLiteral("40");
  c.remainderY = 1.5;
  c.artworkTitle = QStringLiteral("Quiet Geometry");
  c.artist = QStringLiteral("Élodie Martin");
  c.latestJob = QStringLiteral("J1234");
  c.dateText = QStringLiteral("Thursday, 17 December 2026");
  c.paperType = QStringLiteral("Fine Art Paper 310g");
  c.printedBy = QStringLiteral("Tessivo Print Shop");
  c.limitedEdition = 50;
  c.printLimit = 12;
  return c;
}

// The content and the folder are made before the loop, so the time covers painting, finishing the
// page and writing the JPEG. Each pass writes to the same path, and the folder goes when the
// function returns.
void DrawAndSave(benchmark::State& state) {
  ensureApp();
  const certificate::Content c = content();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Tessivo_Print_bench.jpg"));
  for (auto _ : state) {
    certificate::PagePainter page;
    certificate::draw(page, c, {});
    const ImageFiles::WriteResult written =
        ImageFiles::writeJpeg(page.finish(), path, certificate::kJpegQuality);
    if (!written.ok()) state.SkipWithError("the certificate was not written");
  }
}
BENCHMARK(DrawAndSave)->Unit(benchmark::kMillisecond);

// The same drawing without the file: the gap between the two results is roughly the cost of
// encoding and writing.
void DrawOnly(benchmark::State& state) {
  ensureApp();
  const certificate::Content c = content();
  for (auto _ : state) {
    certificate::PagePainter page;
    certificate::draw(page, c, {});
    const QImage drawn = page.finish();
    // Keeps the compiler from dropping the finished page as unused; constBits() reads the pixels
    // without a deep copy.
    benchmark::DoNotOptimize(drawn.constBits());
  }
}
BENCHMARK(DrawOnly)->Unit(benchmark::kMillisecond);
}  // namespace
