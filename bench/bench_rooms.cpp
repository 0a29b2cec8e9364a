// One drag step of the artwork on a 24-megapixel room photo: the layout,
// the composition at the view's size and the paint of the view. The full
// size composition (export, order, certificate) for comparison.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "rooms/Composition.h"
#include "rooms/RoomView.h"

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
}  // namespace
