// Reading large service answers: a search answer up to its 64 MB cap and a
// price answer up to its 1 MB cap, both as the fake service words them and
// grown with more entries or members, read through the same functions the
// window reads them with. The time must grow in step with the size (the
// fitted complexity is printed as BigO and RMS).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <string>

#include "catalogue/SearchAnswer.h"
#include "fakeservice/ServiceLogic.h"
#include "printing/Price.h"
#include "service/ServiceCall.h"

namespace {

using ojson = nlohmann::ordered_json;

constexpr qint64 kSearchCap = 64 * 1024 * 1024;
constexpr qint64 kPriceCap = 1024 * 1024;

fakeservice::ServiceLogic& service() {
  static fakeservice::ServiceLogic* logic = [] {
    auto* l = new fakeservice::ServiceLogic("bench", "secret", 40);
    l->setBaseUrl("https://127.0.0.1:1");
    return l;
  }();
  return *logic;
}

ojson ask(const std::string& path, ojson request) {
  request["APIKey"] = service().apiKey();
  return ojson::parse(service().handle(path, request.dump()).body);
}

// The fake's own search answer, its entries repeated under new image
// identifiers until the text is as long as asked (just under it).
QByteArray searchAnswer(qint64 bytes) {
  const ojson page = ask("/pvx/images", {{"Start", 0}, {"Quantity", 40}});
  const ojson& images = page.at("Images");
  std::string entries;
  qint64 count = 0;
  const std::string head = "{\"Count\":";
  for (;; ++count) {
    ojson entry = images.at(size_t(count) % images.size());
    entry["ImageID"] = std::to_string(100000 + count);
    const std::string text = (count ? "," : "") + entry.dump();
    // room for the head and the tail with their numbers
    if (qint64(head.size() + entries.size() + text.size()) + 64 > bytes) break;
    entries += text;
  }
  const std::string n = std::to_string(count);
  return QByteArray::fromStdString(head + n + ",\"Total\":" + n + ",\"Images\":[" + entries + "]}");
}

// The fake's own price answer, then more members of a few bytes each until
// the text is as long as asked.
QByteArray priceAnswer(qint64 bytes) {
  const ojson image = ask("/pvx/images", {{"Start", 0}, {"Quantity", 1}}).at("Images").at(0);
  const ojson media = ask("/pvx/medias", ojson::object()).at("Medias").at(0);
  const ojson price = ask("/pvx/images/price", {{"PublisherID", image.at("PublisherID")},
                                                {"ImageID", image.at("ImageID")},
                                                {"ProfileName", media.at("ProfileName")},
                                                {"FrameWidth", 600},
                                                {"FrameHeight", 400}});
  std::string text = price.dump();
  text.pop_back();
  for (qint64 i = 0;; ++i) {
    const std::string member = ",\"m" + std::to_string(i) + "\":" + std::to_string(i % 10);
    if (qint64(text.size() + member.size()) + 1 > bytes) break;
    text += member;
  }
  return QByteArray::fromStdString(text + "}");
}

// As the search's answer is read: parsed, then its page of 500 entries read.
void BM_SearchAnswer(benchmark::State& state) {
  const QByteArray text = searchAnswer(state.range(0));
  qint64 entries = 0;
  for (auto _ : state) {
    const searchanswer::Answer answer =
        searchanswer::readSearchAnswer(parseServiceAnswer(text, false), 500, LogFn());
    entries = answer.total;
    benchmark::DoNotOptimize(answer.entries.data());
  }
  if (entries <= 0) state.SkipWithError("the answer was not read");
  state.counters["entries"] = double(entries);
  state.SetComplexityN(text.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_SearchAnswer)
    ->Arg(kSearchCap / 8)
    ->Arg(kSearchCap / 4)
    ->Arg(kSearchCap / 2)
    ->Arg(kSearchCap)
    ->Iterations(2)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// As the price step reads its answer: parsed and decoded, then the quote.
void BM_PriceAnswer(benchmark::State& state) {
  const QByteArray text = priceAnswer(state.range(0));
  double total = 0;
  for (auto _ : state) {
    const price::Quote quote = price::readQuote(parseServiceAnswer(text, true));
    total = quote.total();
    benchmark::DoNotOptimize(total);
  }
  if (total <= 0) state.SkipWithError("the answer was not read");
  state.counters["members"] = double(text.count(':'));
  state.SetComplexityN(text.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_PriceAnswer)
    ->Arg(kPriceCap / 8)
    ->Arg(kPriceCap / 4)
    ->Arg(kPriceCap / 2)
    ->Arg(kPriceCap)
    ->Iterations(3)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
