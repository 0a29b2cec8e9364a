/*
 * Holds the state and the answers of the fake print service: catalogue, media, publisher defaults,
 * registered uploads, stored objects and thumbnails, without any network code. A service request
 * enters through handle(), which parses the JSON, takes the mutex and passes the request to one
 * private handler per path; the handlers build a Reply and lock nothing themselves. Uploads take
 * two steps: vaultUpload registers a storage key and hands out a signed link, then storageRefusal
 * checks a PUT against that registration and storageStored records what arrived. The constructor
 * fills the catalogue, and later changes live in memory until the object goes.
 */
#include "fakeservice/ServiceLogic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "fakeservice/SigV4.h"
#include "fakeservice/Thumbnails.h"

namespace fakeservice {

namespace {

// The order is the column order of dictionary(), and languageIndex() returns positions in this
// list. Reordering one without the other would give tags the wrong language.
const char* const kLanguages[] = {"en", "de", "nl", "fr", "it", "es"};

// Sample tags in the six tag languages: en, de, nl, fr, it, es.
const std::vector<std::vector<std::string>>& dictionary() {
  // No word occurs twice within a column, so a lookup by language finds one row. Across columns
  // words do repeat: "meer" is the sea in the German column and the lake in the Dutch one, which
  // is why translateTags() needs the source language. The generated artworks also depend on the
  // number of rows.
  static const std::vector<std::vector<std::string>> words = {
      {"blue", "Blau", "blauw", "bleu", "blu", "azul"},
      {"green", "Grün", "groen", "vert", "verde", "verde"},
      {"red", "Rot", "rood", "rouge", "rosso", "rojo"},
      {"yellow", "Gelb", "geel", "jaune", "giallo", "amarillo"},
      {"orange", "Orange", "oranje", "orange", "arancione", "naranja"},
      {"purple", "Lila", "paars", "violet", "viola", "morado"},
      {"black", "Schwarz", "zwart", "noir", "nero", "negro"},
      {"white", "Weiß", "wit", "blanc", "bianco", "blanco"},
      {"grey", "Grau", "grijs", "gris", "grigio", "gris"},
      {"brown", "Braun", "bruin", "marron", "marrone", "marrón"},
      {"pink", "Rosa", "roze", "rose", "rosa", "rosa"},
      {"sea", "Meer", "zee", "mer", "mare", "mar"},
      {"forest", "Wald", "bos", "forêt", "foresta", "bosque"},
      {"city", "Stadt", "stad", "ville", "città", "ciudad"},
      {"flower", "Blume", "bloem", "fleur", "fiore", "flor"},
      {"mountain", "Berg", "berg", "montagne", "montagna", "montaña"},
      {"sky", "Himmel", "lucht", "ciel", "cielo", "cielo"},
      {"sun", "Sonne", "zon", "soleil", "sole", "sol"},
      {"tree", "Baum", "boom", "arbre", "albero", "árbol"},
      {"river", "Fluss", "rivier", "rivière", "fiume", "río"},
      {"bridge", "Brücke", "brug", "pont", "ponte", "puente"},
      {"garden", "Garten", "tuin", "jardin", "giardino", "jardín"},
      {"winter", "Winter", "winter", "hiver", "inverno", "invierno"},
      {"summer", "Sommer", "zomer", "été", "estate", "verano"},
      {"abstract", "abstrakt", "abstract", "abstrait", "astratto", "abstracto"},
      {"light", "Licht", "licht", "lumière", "luce", "luz"},
      {"night", "Nacht", "nacht", "nuit", "notte", "noche"},
      {"house", "Haus", "huis", "maison", "casa", "casa"},
      {"boat", "Boot", "boot", "bateau", "barca", "barco"},
      {"lake", "See", "meer", "lac", "lago", "lago"},
  };
  return words;
}

// Accepts any letter case, so "DE" gives 1. An unknown code gives -1, which callers must test
// before using the result as a column.
int languageIndex(const std::string& code) {
  std::string c = code;
  std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  for (int i = 0; i < 6; ++i)
    if (c == kLanguages[i]) return i;
  return -1;
}

// Works byte by byte. In the default C locale only A to Z change and the bytes of UTF-8 letters
// stay as they are, so "BLAU" matches "Blau" but "GRÜN" does not match "Grün". The lambda takes
// unsigned char because std::tolower is undefined for negative values, which those bytes would be
// as signed char.
std::string lowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// A plain substring test, not a word test: "sea" is found in "Seascape".
bool containsNoCase(const std::string& hay, const std::string& needle) {
  return lowerAscii(hay).find(lowerAscii(needle)) != std::string::npos;
}

// The argument counts random bytes, not digits; each byte becomes two hex digits.
std::string randomHex(size_t bytes) {
  std::random_device rd;
  std::string raw;
  for (size_t i = 0; i < bytes; ++i) raw += char(rd() & 0xff);
  return toHex(raw);
}

// Lets clients send identifiers as strings or numbers: "PublisherID": 1 and "PublisherID": "1"
// both give "1". A missing member, null, a boolean, an array or an object gives an empty string,
// so a caller that must tell missing from empty has to look the member up itself.
std::string text(const ojson& r, const char* member) {
  auto it = r.find(member);
  if (it == r.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number()) return it->dump();
  return {};
}

// Takes a JSON number or a string that starts with one, so 300 and "300" are the same. Anything
// else gives the fallback, which the update handlers use to keep the present value.
double number(const ojson& r, const char* member, double fallback = 0) {
  auto it = r.find(member);
  if (it == r.end()) return fallback;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      return std::stod(it->get<std::string>());
    } catch (...) {
      // std::stod throws when the string has no number or one out of range; the request then
      // counts as not having the member.
      return fallback;
    }
  }
  return fallback;
}

// The first element of a one-element filter array, or the value itself.
std::optional<std::string> filter(const ojson& r, const char* member) {
  auto it = r.find(member);
  // nullopt means "do not filter"; a missing member, null and an empty array all lead there.
  if (it == r.end() || it->is_null()) return std::nullopt;
  if (it->is_array()) {
    if (it->empty()) return std::nullopt;
    const ojson& first = (*it)[0];
    // Values that are not strings are compared in their JSON spelling, so [3] filters for "3".
    return first.is_string() ? first.get<std::string>() : first.dump();
  }
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The content type stays at Reply's default; plain() is for the answers that need another.
Reply json(const ojson& j, int status = 200) {
  Reply r;
  r.status = status;
  r.body = j.dump();
  return r;
}

// The handlers send most refusals through this or message() with the default status 200, so a
// client has to look at the body to notice them.
Reply plain(const std::string& body, int status = 200) {
  Reply r;
  r.status = status;
  r.body = body;
  r.contentType = "text/plain; charset=utf-8";
  return r;
}

Reply message(const std::string& m, int status = 200) {
  return json(ojson{{"Message", m}}, status);
}

// Strict on purpose of type: only a JSON true or false counts, and "true" or 1 gives the fallback.
bool flag(const ojson& r, const char* member, bool fallback) {
  auto it = r.find(member);
  return it != r.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// The current time in UTC as eight date digits, T, six time digits and Z. That is 16 characters,
// which fit the buffer with the closing zero. vaultUpload() cuts the first eight off for the
// credential scope, so the date must stay in front.
std::string amzStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[20];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Money to two decimals; halves go away from zero.
double round2(double v) {
  return std::round(v * 100.0) / 100.0;
}

// Square millimetres per area unit code.
double unitFactor(long code) {
  switch (code) {
    case 1:
      return 1.0;
    case 2:
      return 100.0;
    case 3:
      return 645.16;
    case 6:
      return 92903.04;
    default:
      return 1000000.0;
  }
}

}  // namespace

// The words must stay in lower case: images() lowers the requested orientation and compares it
// with this result directly.
std::string ServiceLogic::Artwork::orientation() const {
  if (width == height) return "square";
  return width > height ? "horizontal" : "vertical";
}

// Builds the whole starting catalogue. No lock is taken, since no other thread can have the object
// yet.
ServiceLogic::ServiceLogic(std::string user, std::string password, int generatedArtworks)
    : m_user(std::move(user)), m_password(std::move(password)) {
  // The API key and the storage secret are new for each object, so keys and upload links from an
  // earlier run are refused.
  m_apiKey = "demo-" + randomHex(12);
  m_storageSecret = randomHex(16);
  m_publishers = {{1, "Tessivo Editions"}, {2, "Northlight Gallery"}, {3, "Atelier Rousseau"}};
  m_artists = {"Mara Lindqvist", "Jonas Verbeek", "Élodie Martin", "Kenji Watanabe", "Sofia Russo"};
  m_categories = {"Abstract", "Architecture", "Botanical", "Landscape", "Seascape"};

  // One row of the sample catalogue. Tags are given in English only and translated below. A
  // printLimit and remaining of -1 mean no limit; 50 and 12 mean an edition of 50 with 12 left,
  // that is 38 sold.
  struct Seed {
    const char* id;
    const char* publisher;
    const char* title;
    const char* artist;
    const char* category;
    long w, h, dpi;
    std::vector<std::string> tags;
    int hue, motif;
    long printLimit, remaining;
    bool available;
  };
  // clang-format off
  const std::vector<Seed> seeds = {
      {"1001", "1", "Harbour at Dawn", "Mara Lindqvist", "Seascape", 6000, 4000, 300, {"sea", "boat", "blue", "sun"}, 210, 0, -1, -1, true},
      {"1002", "1", "Birch Grove", "Jonas Verbeek", "Landscape", 4000, 6000, 300, {"forest", "tree", "white", "green"}, 100, 1, -1, -1, true},
      {"1003", "1", "Quiet Geometry", "Élodie Martin", "Abstract", 5000, 5000, 300, {"abstract", "red", "black"}, 0, 2, 50, 12, true},
      {"1004", "1", "Night Bridge", "Kenji Watanabe", "Architecture", 7200, 4800, 300, {"city", "bridge", "night", "blue"}, 230, 3, -1, -1, true},
      {"1005", "2", "Poppy Field", "Sofia Russo", "Botanical", 6000, 4000, 300, {"flower", "red", "summer"}, 5, 0, -1, -1, true},
      {"1006", "2", "Alpine Lake", "Mara Lindqvist", "Landscape", 6000, 4500, 300, {"mountain", "lake", "blue", "winter"}, 195, 1, -1, -1, true},
      {"1007", "2", "Lemon Branch", "Sofia Russo", "Botanical", 4500, 6000, 300, {"yellow", "tree", "summer", "green"}, 55, 2, -1, -1, true},
      {"1008", "2", "Coastal Fog", "Jonas Verbeek", "Seascape", 6000, 3000, 240, {"sea", "grey", "light"}, 200, 3, -1, -1, false},
      {"1009", "3", "Rooftops of Lyon", "Élodie Martin", "Architecture", 5400, 3600, 300, {"city", "house", "orange"}, 25, 0, -1, -1, true},
      {"1010", "3", "Violet Hour", "Kenji Watanabe", "Abstract", 4800, 4800, 300, {"purple", "abstract", "night"}, 280, 1, 100, 5, true},
      {"1011", "3", "Fern Study", "Sofia Russo", "Botanical", 3600, 5400, 240, {"green", "forest", "garden"}, 120, 2, -1, -1, true},
      {"1012", "3", "Red Boat", "Mara Lindqvist", "Seascape", 6000, 6000, 300, {"boat", "red", "sea"}, 350, 3, -1, -1, true},
  };
  // clang-format on
  for (const Seed& s : seeds) {
    Artwork a;
    a.imageId = s.id;
    a.publisherId = s.publisher;
    a.itemName = s.title;
    a.reference = std::string("TSV-") + s.id;
    a.artist = s.artist;
    a.category = s.category;
    a.width = s.w;
    a.height = s.h;
    a.dpi = s.dpi;
    a.hue = s.hue;
    a.motif = s.motif;
    a.printLimit = s.printLimit;
    a.limitedEdition = s.remaining;
    a.available = s.available;
    // Fills all six languages, which artworkJson() relies on. A tag that dictionary() does not
    // know would appear untranslated in each of them.
    for (const char* lang : kLanguages) {
      std::vector<std::string> t;
      for (const std::string& tag : s.tags) t.push_back(translateTags(tag, "en", lang));
      a.tags[lang] = t;
    }
    m_artworks.push_back(a);
  }

  // Generated artworks: deterministic, so every run serves the same catalogue.
  static const char* const adjectives[] = {"Quiet",  "Golden",  "Misty",  "Bright",
                                           "Hidden", "Distant", "Silver", "Wild"};
  static const char* const nouns[] = {"Harbour", "Meadow", "Street", "Garden", "Coast",
                                      "Valley",  "Window", "Forest", "Bridge"};
  static const long shapes[][2] = {{6000, 4000}, {4000, 6000}, {5000, 5000}, {7200, 3600}, {3000, 4500},
                                   {2400, 2400}, {9000, 3000}, {3500, 7000}, {1600, 1200}, {4800, 3200}};
  static const long resolutions[] = {300, 240, 200, 150};
  // Everything follows from i. For i = 3: image 2004 of publisher 1, "Bright Harbour 4", 7200 x
  // 3600 at 300 dpi, hue 111, motif 3, an edition of 50 with 47 left. The identifiers start at
  // 2001 and so stay clear of the samples' 1001 to 1012.
  for (int i = 0; i < generatedArtworks; ++i) {
    Artwork a;
    a.imageId = std::to_string(2001 + i);
    a.publisherId = std::to_string(1 + i % 3);
    // The adjective changes with each artwork and the noun after every eight, giving 72 pairs
    // before they repeat; the number at the end keeps the names distinct after that.
    a.itemName = std::string(adjectives[i % 8]) + " " + nouns[(i / 8) % 9] + " " + std::to_string(i + 1);
    a.reference = "TSV-" + a.imageId;
    a.artist = m_artists[size_t(i % 5)];
    // Divided by five first so that the category moves on only after all five artists had a turn.
    // With plain i % 5 each artist would be tied to one category, and combined filters would have
    // little to find. The resolution below is spread over the ten shapes in the same way.
    a.category = m_categories[size_t((i / 5) % 5)];
    a.width = shapes[i % 10][0];
    a.height = shapes[i % 10][1];
    a.dpi = resolutions[(i / 10) % 4];
    a.hue = (i * 37) % 360;
    a.motif = i % 4;
    // One artwork in 17 is a limited edition. The remaining count lies between 1 and 50, so none
    // starts sold out.
    if (i % 17 == 3) {
      a.printLimit = 50;
      a.limitedEdition = 50 - i % 50;
    }
    // Artworks with i = 7, 30, 53 and so on are unavailable, which gives images() something to
    // hide unless AllImages is set.
    a.available = i % 23 != 7;
    const auto& words = dictionary();
    // With the table's 30 rows the three picks never coincide, so an artwork has three different
    // tags; another number of rows could break that. For i = 3 the rows are 3, 24 and 44 % 30 =
    // 14: yellow, abstract and flower.
    std::vector<size_t> picks = {size_t(i) % words.size(), size_t(i * 7 + 3) % words.size(),
                                 size_t(i * 13 + 5) % words.size()};
    for (int l = 0; l < 6; ++l)
      for (size_t w : picks) a.tags[kLanguages[l]].push_back(words[w][size_t(l)]);
    m_artworks.push_back(a);
  }

  // The last two media share a server and its queue, so the profile is what tells media apart;
  // price() looks them up by it.
  m_printMedia = {
      {"Fine Art Paper 310g", "FAP310_Epson9900", "7", "EPSON-9900-A", 1500, 38.0},
      {"Canvas Satin 380g", "CANVAS380_HPZ6", "8", "HP-Z6-CANVAS", 1600, 52.0},
      {"Photo Lustre 260g", "LUSTRE260_Pro4000", "9", "CANON-PRO4000", 1100, 24.0},
      {"Metallic Pearl 255g", "PEARL255_Pro4000", "9", "CANON-PRO4000", 1100, 31.0},
  };
  m_publisherMedia = {
      {"PM-1", "Fine Art Paper 310g", 45.0, 5.0, 1.0, 5, false, true},
      {"PM-2", "Canvas Satin 380g", 60.0, 8.5, 1.2, 5, true, true},
      {"PM-3", "Photo Lustre 260g", 3.0, 2.5, 1.0, 6, false, true},
  };
  // Kept as JSON because publisherDefaults() sends it as it stands and publisherUpdate()
  // overwrites single members in it.
  m_defaults = ojson{{"PublisherID", "1"},
                     {"PublisherName", "Tessivo Editions"},
                     {"CostUnit", 5},
                     {"CostValue", 30.0},
                     {"FixedCostValue", 5.0},
                     {"PremiumFactor", 1.2},
                     {"FactorP", 1.0},
                     {"CurrencyCode", "EUR"},
                     {"CurrencyExchangeGBP", 0.86},
                     {"CurrencyExchangeUSD", 1.11},
                     {"CurrencyExchangeEUR", 1.0}};
}

// The base goes in front of "/thumbs/" and "/storage/" and must therefore have no slash at its
// end. Links are built anew for each answer, so it has to be set before the first request that
// returns one; links already handed out keep the old base.
void ServiceLogic::setBaseUrl(const std::string& base) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_baseUrl = base;
}

// Must name the same paths as the chain in handle(). A path added in only one place would either
// be unknown to isServicePath() or be announced here and answered with 404.
const std::vector<std::string>& ServiceLogic::servicePaths() {
  static const std::vector<std::string> paths = {"/core/apikey",
                                                 "/pvx/publishers",
                                                 "/pvx/artists",
                                                 "/pvx/categories",
                                                 "/pvx/images",
                                                 "/pvx/medias",
                                                 "/pvx/images/price",
                                                 "/pvx/jobs/submit",
                                                 "/core/vault/upload",
                                                 "/core/vault/update",
                                                 "/core/vault/remove",
                                                 "/core/publisher",
                                                 "/core/publisher/update",
                                                 "/core/publisher/business",
                                                 "/core/publisher/medias",
                                                 "/core/publisher/medias/add",
                                                 "/core/publisher/medias/update",
                                                 "/core/publisher/medias/remove"};
  return paths;
}

bool ServiceLogic::isServicePath(const std::string& path) {
  const auto& p = servicePaths();
  return std::find(p.begin(), p.end(), path) != p.end();
}

// The single way in to the private handlers. The mutex is held for the whole handler, so requests
// run one after another and a handler sees a catalogue that does not change under it. The mutex is
// not recursive: a handler must not call a public method that locks, such as storedObjectSize() or
// setArtworkTags().
Reply ServiceLogic::handle(const std::string& path, const std::string& body) {
  // The last argument turns exceptions off, so broken JSON comes back as a discarded value. Valid
  // JSON that is not an object is refused as well, because the handlers look members up by name.
  const ojson request = ojson::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return plain("Invalid Request", 400);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (path == "/core/apikey") return login(request);
  if (path == "/pvx/publishers") return publishers(request);
  if (path == "/pvx/artists") return artists(request);
  if (path == "/pvx/categories") return categories(request);
  if (path == "/pvx/images") return images(request);
  if (path == "/pvx/medias") return medias(request);
  if (path == "/pvx/images/price") return price(request);
  if (path == "/pvx/jobs/submit") return submitJob(request);
  if (path == "/core/vault/upload") return vaultUpload(request);
  if (path == "/core/vault/update") return vaultUpdate(request);
  if (path == "/core/vault/remove") return vaultRemove(request);
  if (path == "/core/publisher") return publisherDefaults(request);
  if (path == "/core/publisher/update") return publisherUpdate(request);
  if (path == "/core/publisher/business") return businessDefaults(request);
  if (path == "/core/publisher/medias") return publisherMedias(request);
  if (path == "/core/publisher/medias/add") return publisherMediaAdd(request);
  if (path == "/core/publisher/medias/update") return publisherMediaUpdate(request);
  if (path == "/core/publisher/medias/remove") return publisherMediaRemove(request);
  return message("Not found", 404);
}

// Does not check for an existing identifier. With a duplicate, findArtwork() keeps returning the
// older entry, while images() lists both.
void ServiceLogic::addArtwork(const std::string& publisherId, const std::string& imageId,
                              const std::string& itemName, long width, long height, long dpi) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Artwork a;
  a.imageId = imageId;
  a.publisherId = publisherId;
  a.itemName = itemName;
  a.reference = "TSV-" + imageId;
  a.width = width;
  a.height = height;
  a.dpi = dpi;
  // Every language needs an entry, even an empty one: artworkJson() reads the tags with at(),
  // which throws for a missing key.
  for (const char* lang : {"en", "nl", "de", "it", "es", "fr"}) a.tags[lang] = {};
  m_artworks.push_back(a);
}

// Replaces the tags of one language and leaves the others as they are. The language code is used
// as the map key unchanged, so it has to be in lower case to replace the list that artworkJson()
// sends.
bool ServiceLogic::setArtworkTags(const std::string& publisherId, const std::string& imageId,
                                  const std::string& lang, const std::vector<std::string>& tags) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Artwork* a = findArtwork(publisherId, imageId);
  if (!a) return false;
  a->tags[lang] = tags;
  return true;
}

// A request without the member compares as an empty string, which never equals the key because
// that starts with "demo-".
bool ServiceLogic::keyValid(const ojson& request) const {
  return text(request, "APIKey") == m_apiKey;
}

// An empty publisherId matches any publisher, so requests that leave PublisherID out still find
// the image. The pointer leads into m_artworks and is valid only until an artwork is added or
// removed; the caller must hold the mutex while using it.
ServiceLogic::Artwork* ServiceLogic::findArtwork(const std::string& publisherId, const std::string& imageId) {
  for (Artwork& a : m_artworks)
    if (a.imageId == imageId && (publisherId.empty() || a.publisherId == publisherId)) return &a;
  return nullptr;
}

// The catalogue entry as clients see it. "Tags" repeats the English list next to the lists per
// language. The price goes out per mm², the unit in which it is stored.
ojson ServiceLogic::artworkJson(const Artwork& a) const {
  ojson j;
  j["Width"] = a.width;
  j["Height"] = a.height;
  j["DpiX"] = a.dpi;
  j["Category"] = a.category;
  j["Reference"] = a.reference;
  j["ItemName"] = a.itemName;
  j["CostValueSquareMilN"] = a.costPerMm2;
  j["PrintLimit"] = a.printLimit;
  j["LimitedEdition"] = a.limitedEdition;
  j["PremiumFactor"] = a.premiumFactor;
  j["CostFactorA"] = a.costFactorA;
  j["CostUnit"] = a.costUnit;
  j["Artist"] = a.artist;
  j["ImageAvailable"] = a.available;
  j["Tags"] = a.tags.at("en");
  for (const char* lang : {"en", "nl", "de", "it", "es", "fr"})
    j[std::string("Tags_") + lang] = a.tags.at(lang);
  j["ImageID"] = a.imageId;
  j["PublisherID"] = a.publisherId;
  j["ThumbPath"] = m_baseUrl + "/thumbs/" + a.imageId + ".jpg";
  return j;
}

// Expects the user name and password percent-encoded inside the JSON, so a literal percent sign
// has to arrive as %25. A failed login also has status 200; the client tells it by the missing
// APIKey.
Reply ServiceLogic::login(const ojson& r) {
  const std::string user = percentDecode(text(r, "Username"));
  const std::string password = percentDecode(text(r, "Password"));
  if (user != m_user || password != m_password) return message("Invalid username or password");
  ojson a;
  a["APIKey"] = m_apiKey;
  a["IsPublisher"] = true;
  a["BusinessName"] = "Demo Print Shop";
  a["BusinessID"] = "42";
  a["CurrencyCode"] = "EUR";
  a["CurrencySymbol"] = "€";
  // The publisher the account acts for. vaultUpdate() and vaultRemove() accept only artworks of
  // this one, and uploads are stored under it.
  a["PublisherID"] = m_ownPublisher;
  a["CompanyName"] = "Tessivo Editions";
  a["IsArtist"] = false;
  a["IsPSP"] = true;
  a["IsCS"] = true;
  return json(a);
}

Reply ServiceLogic::publishers(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  ojson list = ojson::array();
  for (const auto& [id, name] : m_publishers) list.push_back(ojson{{"ID", id}, {"Name", name}});
  return json(ojson{{"Count", list.size()}, {"Publishers", list}});
}

Reply ServiceLogic::artists(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  return json(ojson{{"Count", m_artists.size()}, {"Artists", m_artists}});
}

Reply ServiceLogic::categories(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  return json(ojson{{"Count", m_categories.size()}, {"Categories", m_categories}});
}

// Search and paging. The filters must all match, and so must each keyword, though a keyword may
// match in any text field or any tag. Results keep the order of the catalogue, so pages fit
// together as long as nothing is added or removed between requests.
Reply ServiceLogic::images(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  const bool all = flag(r, "AllImages", false);
  // The presence of the member decides, not its value: a request with ImageID is a lookup of that
  // image and ignores the other filters and the availability.
  const auto imageId =
      r.find("ImageID") != r.end() ? std::optional<std::string>(text(r, "ImageID")) : std::nullopt;
  const auto publisher = filter(r, "PublisherID");
  const auto artist = filter(r, "Artist");
  const auto category = filter(r, "Category");
  const auto orientation = filter(r, "Orientation");
  std::vector<std::string> keywords;
  // A Keyword that is not an array is ignored, as are elements that are not strings.
  if (auto it = r.find("Keyword"); it != r.end() && it->is_array()) {
    for (const auto& k : *it) {
      if (!k.is_string()) continue;
      std::string w = k.get<std::string>();
      // For a word of spaces only, the first erase empties it; find_last_not_of then returns npos,
      // and npos + 1 wraps to 0, so the second erase is harmless and the word is dropped. Without
      // the trimming, " sea" would match only where a space comes first.
      w.erase(0, w.find_first_not_of(' '));
      w.erase(w.find_last_not_of(' ') + 1);
      if (!w.empty()) keywords.push_back(w);
    }
  }

  // Pointers into m_artworks, valid here because the mutex is held and nothing below changes the
  // vector.
  std::vector<const Artwork*> hits;
  for (const Artwork& a : m_artworks) {
    if (imageId) {
      if (a.imageId == *imageId) hits.push_back(&a);
      continue;
    }
    if (!a.available && !all) continue;
    if (publisher && a.publisherId != *publisher) continue;
    if (artist && a.artist != *artist) continue;
    if (category && a.category != *category) continue;
    if (orientation && lowerAscii(*orientation) != a.orientation()) continue;
    bool match = true;
    for (const std::string& k : keywords) {
      bool found = containsNoCase(a.itemName, k) || containsNoCase(a.artist, k) ||
                   containsNoCase(a.category, k) || containsNoCase(a.reference, k);
      // Tags of all languages are searched whatever language the client uses, so "meer" finds
      // seascapes by their German tag and lakes by their Dutch one.
      for (const auto& [lang, tags] : a.tags)
        for (const std::string& t : tags) found = found || containsNoCase(t, k);
      match = match && found;
    }
    if (match) hits.push_back(&a);
  }

  // Total counts the matches before paging, Count only those on this page. With the samples alone
  // and no filter, 11 of 12 are available, so Start 10 with the default Quantity of 25 gives Count
  // 1 and Total 11. A Start beyond the end gives an empty list, and negative values count as 0.
  const long total = long(hits.size());
  const long start = std::max(0L, long(number(r, "Start", 0)));
  const long quantity = std::max(0L, long(number(r, "Quantity", 25)));
  ojson list = ojson::array();
  for (long i = start; i < total && i < start + quantity; ++i) list.push_back(artworkJson(*hits[size_t(i)]));
  ojson answer;
  answer["Count"] = list.size();
  answer["Total"] = total;
  answer["Images"] = list;
  return json(answer);
}

Reply ServiceLogic::medias(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  ojson list = ojson::array();
  for (const PrintMedium& m : m_printMedia) {
    ojson item;
    item["WebName"] = m.webName;
    item["ProfileName"] = m.profile;
    item["MaxWidth"] = m.maxWidth;
    item["UnitCost"] = m.costPerM2;
    item["Server"] = ojson{{"ServerID", m.serverId}, {"QueueName", m.queue}, {"MaxWidth", m.maxWidth}};
    list.push_back(item);
  }
  return json(ojson{{"Count", list.size()}, {"Medias", list}});
}

// Prices a print from its frame size in millimetres. A missing width or height counts as 0 and
// makes the price 0 instead of an error.
Reply ServiceLogic::price(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  const Artwork* a = findArtwork(text(r, "PublisherID"), text(r, "ImageID"));
  if (!a) return message("Image not found");
  const PrintMedium* medium = nullptr;
  for (const PrintMedium& m : m_printMedia)
    if (m.profile == text(r, "ProfileName")) medium = &m;
  if (!medium) return message("Unknown media");
  const double area = number(r, "FrameWidth") * number(r, "FrameHeight");  // mm²
  // Rounded before the royalty is taken, so the royalty is 15 percent of the price the client
  // sees.
  const double base = round2(area * a->costPerMm2 * a->premiumFactor);
  ojson answer;
  answer["Price"] = base;
  answer["Royalty"] = round2(base * 0.15);
  // The medium is priced per m², hence the division: a frame of 500 x 700 mm is 350000 mm² or 0.35
  // m², which at 38.0 costs 13.30.
  answer["MediaCost"] = round2(area / 1e6 * medium->costPerM2);
  answer["Currency"] = "EUR";
  return json(answer);
}

// Refuses every bad request with the same text, whether the key, a member, the image, the server
// or the size is wrong. QueueName, ProfileName and Quantity need only be present; their values are
// not looked at.
Reply ServiceLogic::submitJob(const ojson& r) {
  if (!keyValid(r)) return plain("Invalid Request");
  for (const char* member : {"PublisherID", "ImageID", "ServerID", "QueueName", "ProfileName", "FrameWidth",
                             "FrameHeight", "Quantity"})
    if (r.find(member) == r.end()) return plain("Invalid Request");
  if (!findArtwork(text(r, "PublisherID"), text(r, "ImageID"))) return plain("Invalid Request");
  bool knownServer = false;
  for (const PrintMedium& m : m_printMedia) knownServer = knownServer || m.serverId == text(r, "ServerID");
  if (!knownServer || number(r, "FrameWidth") <= 0 || number(r, "FrameHeight") <= 0)
    return plain("Invalid Request");
  ojson answer;
  answer["Count"] = 1;
  // The number moves on only for accepted jobs, so refused requests leave no gaps. The identifier
  // is sent in an array although there is just one.
  answer["JobID"] = ojson::array({"J" + std::to_string(m_nextJob++)});
  return json(answer);
}

// Covers the storage key and the stamp and nothing else; the content type is compared separately
// in storageRefusal(). Both users must compute it the same way, or every PUT would be refused. It
// takes no lock, because both call it with the mutex held.
std::string ServiceLogic::signStorageKey(const std::string& key, const std::string& stamp) const {
  return toHex(hmacSha256(m_storageSecret, key + "\n" + stamp));
}

// First step of an upload: registers each requested key and answers with a link for the PUT.
// Nothing is stored yet, and the catalogue does not change.
Reply ServiceLogic::vaultUpload(const ojson& r) {
  if (!keyValid(r)) return message("Unauthorized");
  const auto it = r.find("ImageKeys");
  if (it == r.end() || !it->is_array()) return message("Invalid Request");
  // One stamp for the whole request, so all its links share the same date and signing time.
  const std::string stamp = amzStamp();
  ojson list = ojson::array();
  for (const auto& entry : *it) {
    const std::string imageKey = entry.is_object() ? text(entry, "ImageKey") : std::string();
    const std::string storageKey = "tessivo-vault/" + m_ownPublisher + "/" + imageKey;
    // The storage signs the content type that the file's name promises.
    const std::string lowerKey = lowerAscii(imageKey);
    // Only the end of the name counts, in any letter case: "scan.TIF" is signed as image/tiff, and
    // every other name as image/jpeg. The size tests come first because size() - 4 would wrap
    // around for a shorter name and make compare() throw.
    const bool tiff = lowerKey.size() >= 4 &&
                      (lowerKey.compare(lowerKey.size() - 4, 4, ".tif") == 0 ||
                       (lowerKey.size() >= 5 && lowerKey.compare(lowerKey.size() - 5, 5, ".tiff") == 0));
    const bool existing = m_stored.count(storageKey) > 0;
    // Only the latest stamp per key is kept. Asking again for the same key in a later second
    // therefore makes the earlier link invalid.
    m_registered[storageKey] = stamp;
    const std::string url =
        m_baseUrl + "/storage/" + awsUriEncode(storageKey, true) +
        "?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=FAKESTORAGE%2F" + stamp.substr(0, 8) +
        "%2Fus-east-1%2Fs3%2Faws4_request&X-Amz-Date=" + stamp +
        "&X-Amz-Expires=3600&X-Amz-SignedHeaders=content-type%3Bhost&Content-Type=image%2F" +
        (tiff ? "tiff" : "jpeg") + "&X-Amz-Signature=" + signStorageKey(storageKey, stamp);
    list.push_back(ojson{{"ImageKey", imageKey}, {"URL", url}, {"Existing", existing}});
  }
  return json(ojson{{"Count", list.size()}, {"ImageKeys", list}});
}

// Second step of an upload: judges a PUT by what its link and headers say. nullopt means the PUT
// may go on; otherwise the reply is a 403 with an XML error in the style of S3.
std::optional<Reply> ServiceLogic::storageRefusal(const std::string& key, const std::string& signature,
                                                  const std::string& stamp,
                                                  const std::string& signedContentType,
                                                  const std::string& contentType) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto refuse = [](const std::string& code, const std::string& text) {
    Reply r;
    r.status = 403;
    r.contentType = "application/xml";
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code + "</Code><Message>" + text +
             "</Message></Error>";
    return r;
  };
  const auto reg = m_registered.find(key);
  // The test for an unknown key must stay first, since the iterator may not be read otherwise. The
  // stamp has to be the registered one and not merely fit the signature, which is what retires
  // older links.
  if (reg == m_registered.end() || reg->second != stamp || signature != signStorageKey(key, stamp))
    return refuse("SignatureDoesNotMatch",
                  "The request signature we calculated does not match the signature you provided.");
  // Compared as exact text, so "image/jpeg; charset=x" or another letter case does not pass for
  // "image/jpeg".
  if (contentType != signedContentType)
    return refuse("SignatureDoesNotMatch", "The content type does not match the signed content type.");
  return std::nullopt;
}

// Last step of an upload, for a body that has been taken in. From here on vaultUpload() reports
// the key as existing.
Reply ServiceLogic::storageStored(const std::string& key, const std::string& path, long long size) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A new upload replaces the object: its older file goes.
  const auto old = m_stored.find(key);
  // The old file is kept when the new body was written to the same path, as removing it would
  // delete the upload just received. An empty old path means there is no file to remove.
  if (old != m_stored.end() && !old->second.empty() && old->second != path) std::remove(old->second.c_str());
  m_stored[key] = path;
  m_storedSizes[key] = size;
  Reply ok;
  ok.body.clear();
  ok.contentType = "text/plain";
  // Made from the key and the size, not from the content: two bodies of equal length under one key
  // get the same ETag.
  ok.headers.push_back({"ETag", "\"" + sha256Hex(key + ":" + std::to_string(size)).substr(0, 32) + "\""});
  return ok;
}

std::optional<long long> ServiceLogic::storedObjectSize(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_storedSizes.find(key);
  if (it == m_storedSizes.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ServiceLogic::storedObjectPath(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_stored.find(key);
  if (it == m_stored.end()) return std::nullopt;
  return it->second;
}

// Takes no lock itself, because storedObjectPath() does and the mutex is not recursive. The file
// is read after the lock is released, so a large object does not hold up other requests. Gives
// nullopt for an unknown key and also when the file cannot be opened; otherwise the whole body is
// in memory.
std::optional<std::string> ServiceLogic::storedObject(const std::string& key) const {
  const auto path = storedObjectPath(key);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Changes only the members that the request has. All refusals come before the first change, so a
// refused request leaves the artwork as it was.
Reply ServiceLogic::vaultUpdate(const ojson& r) {
  if (!keyValid(r)) return message("Forbidden");
  Artwork* a = findArtwork(text(r, "PublisherID"), text(r, "ImageID"));
  if (!a) return message("Not found");
  if (a->publisherId != m_ownPublisher) return message("Unathorized");
  // Here and below contains() has to come first: on a const JSON object, operator[] may only be
  // used for a member that exists.
  if (r.contains("ImageAvailable") && r["ImageAvailable"].is_boolean())
    a->available = r["ImageAvailable"].get<bool>();
  if (r.contains("Artist")) a->artist = text(r, "Artist");
  if (r.contains("Category")) a->category = text(r, "Category");
  if (r.contains("Reference")) a->reference = text(r, "Reference");
  if (r.contains("ItemName")) a->itemName = text(r, "ItemName");
  // Without a CostUnit in the request, the new CostValue is read in the artwork's own unit.
  const long unit = long(number(r, "CostUnit", double(a->costUnit)));
  if (r.contains("CostValue")) a->costPerMm2 = number(r, "CostValue") / unitFactor(unit);
  if (r.contains("PrintLimit")) {
    // Prints already sold stay sold: the remaining count follows the size.
    const long sold =
        a->limitedEdition >= 0 && a->printLimit >= a->limitedEdition ? a->printLimit - a->limitedEdition : 0;
    const long size = long(number(r, "PrintLimit", -1));
    // A negative limit, or one that is not a number, makes the edition unlimited, and both counts
    // become -1 together.
    a->printLimit = size < 0 ? -1 : size;
    a->limitedEdition = size < 0 ? -1 : std::max(0L, size - sold);
  }
  for (const char* lang : kLanguages) {
    const std::string member = std::string("Tags_") + lang;
    // A language that is missing or not an array keeps its tags, while an empty array clears them.
    // Nothing is translated from one language to another here.
    if (!r.contains(member) || !r[member].is_array()) continue;
    std::vector<std::string> tags;
    for (const auto& t : r[member])
      if (t.is_string()) tags.push_back(t.get<std::string>());
    a->tags[lang] = tags;
  }
  return message("Success!");
}

Reply ServiceLogic::vaultRemove(const ojson& r) {
  if (!keyValid(r)) return message("Forbidden");
  const Artwork* a = findArtwork(text(r, "PublisherID"), text(r, "ImageID"));
  if (!a) return message("Not found");
  if (a->publisherId != m_ownPublisher) return message("Unathorized");
  // Compares addresses, not identifiers, so exactly the entry found goes even if another has the
  // same ImageID. The pointer must not be used after this.
  m_artworks.erase(
      std::remove_if(m_artworks.begin(), m_artworks.end(), [&](const Artwork& x) { return &x == a; }),
      m_artworks.end());
  return message("Success!");
}

Reply ServiceLogic::publisherDefaults(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  return json(m_defaults);
}

// Only these factors, rates and costs can be changed; other members are ignored. A value that is
// not a number is stored as 0.
Reply ServiceLogic::publisherUpdate(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  for (const char* member : {"FactorP", "CurrencyExchangeGBP", "CurrencyExchangeEUR", "CurrencyExchangeUSD",
                             "CostValue", "FixedCostValue", "PremiumFactor"})
    if (r.contains(member)) m_defaults[member] = number(r, member);
  // Set apart from the loop to be stored as an integer, so the answer shows 5 and not 5.0.
  if (r.contains("CostUnit")) m_defaults["CostUnit"] = long(number(r, "CostUnit", 5));
  return message("Success");
}

// Sends the requested BusinessID back without checking it; the rest of the answer is fixed.
Reply ServiceLogic::businessDefaults(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  ojson a;
  a["PublisherID"] = m_ownPublisher;
  a["BusinessID"] = text(r, "BusinessID");
  a["BusinessName"] = "Demo Print Shop";
  a["CurrencyCode"] = "EUR";
  a["VAT"] = 21.0;
  return json(a);
}

Reply ServiceLogic::publisherMedias(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  ojson list = ojson::array();
  for (const PublisherMedium& m : m_publisherMedia) {
    ojson item;
    item["MediaID"] = m.id;
    item["MediaName"] = m.name;
    item["CostValue"] = m.costValue;
    item["CostUnit"] = m.costUnit;
    item["FixedCostValue"] = m.fixedCost;
    item["MediaFactor"] = m.factor;
    item["Premium"] = m.premium;
    item["Available"] = m.available;
    list.push_back(item);
  }
  return json(ojson{{"Count", list.size()}, {"Medias", list}});
}

// Name and key are checked before the counter moves, so a refused request uses up no identifier.
Reply ServiceLogic::publisherMediaAdd(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  // A medium needs a name; the service refuses a nameless one.
  if (text(r, "MediaName").empty()) return message("Media name required");
  PublisherMedium m;
  // The counter only goes up, so the identifier of a removed medium is not given out again.
  m.id = "PM-" + std::to_string(m_nextMedium++);
  m.name = text(r, "MediaName");
  m.factor = number(r, "MediaFactor", 1.0);
  m.premium = flag(r, "PremiumFactor", false);
  m.costValue = number(r, "CostValue");
  m.costUnit = long(number(r, "CostUnit", 5));
  m.fixedCost = number(r, "FixedCostValue");
  m.available = flag(r, "Available", true);
  m_publisherMedia.push_back(m);
  ojson a;
  a["Message"] = "Success";
  a["PaperMediaID"] = m.id;
  return json(a);
}

// Members that are missing or of the wrong type keep their present value: numbers through the
// fallback of number(), booleans through the type test.
Reply ServiceLogic::publisherMediaUpdate(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  for (PublisherMedium& m : m_publisherMedia) {
    if (m.id != text(r, "MediaID")) continue;
    if (r.contains("MediaName")) m.name = text(r, "MediaName");
    m.factor = number(r, "MediaFactor", m.factor);
    if (r.contains("Premium") && r["Premium"].is_boolean()) m.premium = r["Premium"].get<bool>();
    m.costValue = number(r, "CostValue", m.costValue);
    m.costUnit = long(number(r, "CostUnit", double(m.costUnit)));
    m.fixedCost = number(r, "FixedCostValue", m.fixedCost);
    if (r.contains("Available") && r["Available"].is_boolean()) m.available = r["Available"].get<bool>();
    return message("Success");
  }
  return message("Media not found");
}

Reply ServiceLogic::publisherMediaRemove(const ojson& r) {
  if (!keyValid(r)) return plain("Unauthorized");
  const std::string id = text(r, "MediaID");
  const auto before = m_publisherMedia.size();
  m_publisherMedia.erase(std::remove_if(m_publisherMedia.begin(), m_publisherMedia.end(),
                                        [&](const PublisherMedium& m) { return m.id == id; }),
                         m_publisherMedia.end());
  // Erasing nothing is not an error for the vector, so the change in size is what tells whether
  // the identifier existed.
  return message(m_publisherMedia.size() < before ? "Success" : "Media not found");
}

// "W" for the account's own credentials and "R" for all others; wrong ones are not an error. Needs
// no lock, since it reads only the user and password that the constructor set.
Reply ServiceLogic::rights(const std::string& user, const std::string& password) const {
  return plain(user == m_user && password == m_password ? "W" : "R");
}

// Draws a picture on its first request and keeps it by image identifier. The drawing happens under
// the mutex, so other requests wait for it. nullopt means the catalogue has no such image.
std::optional<std::string> ServiceLogic::thumbnail(const std::string& imageId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (auto it = m_thumbnails.find(imageId); it != m_thumbnails.end()) return it->second;
  for (const Artwork& a : m_artworks) {
    if (a.imageId != imageId) continue;
    // Scales the longer side to 200 pixels and keeps the proportions: 6000 x 4000 has a short side
    // of 133, as the fraction is cut off.
    const double scale = 200.0 / double(std::max(a.width, a.height));
    const std::string jpeg = makeThumbnailJpeg(int(a.width * scale), int(a.height * scale), a.hue, a.motif);
    m_thumbnails[imageId] = jpeg;
    return jpeg;
  }
  return std::nullopt;
}

// Translates a comma-separated list tag by tag and keeps its commas and the blanks around the
// tags. "sea,  Boat " from "en" to "de" becomes "Meer,  Boot ". A whole tag must match a word in
// the table, so "blue sky" stays as it is, like any unknown word. With an unknown language the
// text comes back unchanged.
std::string ServiceLogic::translateTags(const std::string& text, const std::string& from,
                                        const std::string& to) {
  const int f = languageIndex(from), t = languageIndex(to);
  if (f < 0 || t < 0) return text;
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string piece =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t b = piece.find_first_not_of(" \t\r\n");
    const size_t e = piece.find_last_not_of(" \t\r\n");
    std::string word = b == std::string::npos ? std::string() : piece.substr(b, e - b + 1);
    for (const auto& row : dictionary()) {
      if (lowerAscii(row[size_t(f)]) == lowerAscii(word)) {
        word = row[size_t(t)];
        break;
      }
    }
    // The blanks before and after the word are copied from the piece. A piece that is empty or all
    // blanks has no word and is copied whole, because b and e are npos then.
    out += b == std::string::npos ? piece : piece.substr(0, b) + word + piece.substr(e + 1);
    if (comma == std::string::npos) break;
    out += ',';
    start = comma + 1;
  }
  return out;
}

}  // namespace fakeservice
