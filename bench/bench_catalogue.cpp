// The catalogue's speed goals: a 500-artwork answer with cached thumbnails
// into records, cards and layout; and painting one screen of cards.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "catalogue/ArtworkRecord.h"
#include "catalogue/ListItem.h"
#include "catalogue/SearchAnswer.h"
#include "catalogue/ThumbnailCache.h"

namespace {

using ojson = nlohmann::ordered_json;
using piDogSimpleListView::ListItem;

void ensureApp() {
  static std::unique_ptr<QGuiApplication> app;
  if (app) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_catalogue";
  static char* argv[] = {name, nullptr};
  app = std::make_unique<QGuiApplication>(argc, argv);
}

struct Fixture {
  QTemporaryDir data;
  QByteArray answer;
  Fixture() {
    ensureApp();
    QDir().mkpath(data.path() + "/Thumbs");
    ojson images = ojson::array();
    for (int i = 0; i < 500; ++i) {
      const std::string id = std::to_string(5000 + i);
      const int w = i % 3 == 0 ? 4000 : 3000, h = i % 3 == 0 ? 3000 : 4500;
      images.push_back(ojson{{"Width", w}, {"Height", h}, {"DpiX", 300}, {"Category", "Landscape"},
                             {"Reference", "TSV-" + id}, {"ItemName", "Quiet Harbour " + id},
                             {"CostValueSquareMilN", 0.00003}, {"PrintLimit", -1}, {"LimitedEdition", -1},
                             {"PremiumFactor", 1.0}, {"CostFactorA", 1.0}, {"CostUnit", 5}, {"Artist", "Mara Lindqvist"},
                             {"ImageAvailable", true}, {"Tags", {"sea", "boat", "blue"}}, {"Tags_en", {"sea", "boat"}},
                             {"Tags_nl", {"zee"}}, {"Tags_de", {"Meer"}}, {"Tags_it", {"mare"}}, {"Tags_es", {"mar"}},
                             {"Tags_fr", {"mer"}}, {"ImageID", id}, {"PublisherID", "1"},
                             {"ThumbPath", "https://127.0.0.1:1/thumbs/" + id + ".jpg"}});
      QImage thumb(w > h ? 200 : 133, w > h ? 150 : 200, QImage::Format_RGB32);
      thumb.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
      thumb.save(data.path() + "/Thumbs/Thumb_" + QString::fromStdString(id) + ".jpg", "JPG");
    }
    answer = QByteArray::fromStdString(ojson{{"Count", 500}, {"Total", 2000}, {"Images", images}}.dump());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Answer text to laid-out cards, as a search does it (without the network).
std::vector<std::unique_ptr<ListItem>> buildCards(const Fixture& f, int width) {
  const auto answer = searchanswer::readSearchAnswerText(f.answer, 500, {});
  thumbnails::Cache cache(f.data.path());
  std::vector<std::unique_ptr<ListItem>> cards;
  cards.reserve(answer.entries.size());
  qint64 i = 0;
  for (const auto& e : answer.entries) {
    const QImage thumb = cache.thumbnail(e.ImageID, e.ThumbPath, {});
    const artworkrecord::Record r = artworkrecord::recordOf(e);
    auto card = std::make_unique<ListItem>(r.label, r.display, thumb);
    card->Record = r.full;
    card->SetHeight(150);
    card->SetWidth(width);
    card->SetBGColor(artworkrecord::cardGrey(++i));
    cards.push_back(std::move(card));
  }
  qint64 top = 0;
  for (auto& c : cards) c->UpdateHeight();
  for (auto& c : cards) {
    c->SetTop(top);
    top += c->Height();
  }
  return cards;
}

void BM_AnswerToLaidOutCards(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto cards = buildCards(f, 433);
    benchmark::DoNotOptimize(cards.back()->Top());
  }
}
BENCHMARK(BM_AnswerToLaidOutCards)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The parts of the above, to see where the time goes.
void BM_ReadAnswerOnly(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(searchanswer::readSearchAnswerText(f.answer, 500, {}).entries.size());
}
BENCHMARK(BM_ReadAnswerOnly)->Unit(benchmark::kMillisecond);

void BM_CachedThumbnailsOnly(benchmark::State& state) {
  Fixture& f = fixture();
  thumbnails::Cache cache(f.data.path());
  for (auto _ : state)
    for (int i = 0; i < 500; ++i)
      benchmark::DoNotOptimize(cache.thumbnail(QString::number(5000 + i), QString(), {}).width());
}
BENCHMARK(BM_CachedThumbnailsOnly)->Unit(benchmark::kMillisecond);

void BM_PaintScreenOfCards(benchmark::State& state) {
  Fixture& f = fixture();
  const int width = int(state.range(0));
  auto cards = buildCards(f, width);
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const qint64 layer = cards.back()->Top() + cards.back()->Height();
  qint64 scroll = 0;
  for (auto _ : state) {
    screen.fill(QColor(0x37, 0x37, 0x37));
    QPainter g(&screen);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.translate(0, -double(scroll));
    const QRectF area(0, double(scroll), 1920, 1080);
    for (auto& c : cards) c->Paint(g, area, 0, 0);
    g.end();
    scroll = (scroll + 37) % qMax<qint64>(1, layer - 1080);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintScreenOfCards)->Arg(433)->Arg(1920)->Unit(benchmark::kMillisecond);

}  // namespace
