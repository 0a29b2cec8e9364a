// One drag step of the artwork on a 24-megapixel room photo: the layout,
// the composition at the view's size and the paint of the view. The full
// size composition (export, order, certificate) for comparison. The view's
// composition while a calibration width is typed, down to a room 1 cm wide
// and up to a print 15,240 cm wide: its time and peak memory growth.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "rooms/Composition.h"
#include "rooms/RoomView.h"
#include "support/ProcMemory.h"

namespace {
struct Scene {
  QImage room;
  QImage art;
  QImage shadow;
  Scene()
      : room(6000, 4000, QImage::Format_RGB32),
        art(1600, 1200, QImage::Format_RGB32),
        shadow(256, 256, QImage::Format_ARGB32_Premultiplied) {
    room.fill(QColor(0xD9D2C5));
    art.fill(QColor(0x223355));
    shadow.fill(QColor(0, 0, 0, 90));
  }
};

roomcomposition::Input input(const Scene& s, qint64 xoff) {
  roomcomposition::Input in;
  in.photo = s.room.size();
  in.art = s.art.size();
  in.roomWidthCm = 420;
  in.printWidth = 80;
  in.printHeight = 60;
  in.xoff = xoff;
  in.yoff = 1300;
  return in;
}

void ensureApp() {
  static int argc = 1;
  static char name[] = "bench_rooms";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
}

void DragStep(benchmark::State& state) {
  ensureApp();
  const QSize canvas(int(state.range(0)), int(state.range(1)));
  Scene s;
  roomcomposition::Composer composer;
  QImage view(canvas, QImage::Format_ARGB32_Premultiplied);
  qint64 x = 2000;
  for (auto _ : state) {
    x = x >= 4000 ? 2000 : x + 7;  // each step moves the artwork
    const roomcomposition::Layout l = roomcomposition::layout(input(s, x), {});
    const roomview::Fit fit = roomview::fitInto(canvas, s.room.size());
    const QImage picture = composer.compose(s.room, s.art, s.shadow, l, QSize(fit.width, fit.height));
    QPainter g(&view);
    roomview::paint(g, picture, fit, roomview::centredLeft(canvas.width(), fit.width), 0, QPoint(), 0);
    g.end();
    benchmark::DoNotOptimize(view.constBits());
  }
}
BENCHMARK(DragStep)->Args({984, 577})->Args({1900, 1000})->Unit(benchmark::kMillisecond);

void FullSize(benchmark::State& state) {
  ensureApp();
  Scene s;
  for (auto _ : state) {
    roomcomposition::Composer once;
    const roomcomposition::Layout l = roomcomposition::layout(input(s, 3000), {});
    const QImage picture = once.compose(s.room, s.art, s.shadow, l, s.room.size());
    benchmark::DoNotOptimize(picture.constBits());
  }
}
BENCHMARK(FullSize)->Unit(benchmark::kMillisecond);

// One composition for the room view while a calibration width is typed: a
// 24-megapixel room at a room width of range(0) cm with a print range(1) cm
// wide; the artwork is 1000 x 700 for a 100 x 70 print and 6000 x 4000 (a
// 1-dpi answer, 15,240 cm wide) otherwise. The room photo stays scaled, as
// it does between keystrokes; the artwork is new each time, as a new width
// makes it.
void TypedWidth(benchmark::State& state) {
  ensureApp();
  Scene s;
  const qint64 roomWidth = state.range(0);
  const double printWidth = double(state.range(1));
  QImage art =
      printWidth <= 100 ? QImage(1000, 700, QImage::Format_RGB32) : QImage(6000, 4000, QImage::Format_RGB32);
  art.fill(QColor(0x223355));
  const QImage arts[2] = {art, art.copy()};
  roomcomposition::Input in;
  in.photo = s.room.size();
  in.art = art.size();
  in.roomWidthCm = roomWidth;
  in.printWidth = printWidth;
  in.printHeight = printWidth * art.height() / art.width();
  const QSize canvas(984, 577);
  const roomview::Fit fit = roomview::fitInto(canvas, s.room.size());
  const QSize out(fit.width, fit.height);
  roomcomposition::Composer composer;
  // The room as it stood before the keystroke: 250 cm wide.
  roomcomposition::Input was = in;
  was.roomWidthCm = 250;
  was.printWidth = std::min(printWidth, 100.0);
  composer.compose(s.room, arts[1], s.shadow, roomcomposition::layout(was, {}), out);
  procmemory::resetPeak();
  const qint64 before = procmemory::statusKb("VmRSS");
  int n = 0;
  for (auto _ : state) {
    const roomcomposition::Layout l = roomcomposition::layout(in, {});
    const QImage picture = composer.compose(s.room, arts[n++ % 2], s.shadow, l, out);
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.counters["peak_growth_MB"] = double(procmemory::statusKb("VmHWM") - before) / 1024.0;
}
BENCHMARK(TypedWidth)
    ->ArgNames({"room_cm", "print_cm"})
    ->Args({250, 100})
    ->Args({5, 100})
    ->Args({1, 100})
    ->Args({250, 15240})
    ->Unit(benchmark::kMillisecond);
}  // namespace
