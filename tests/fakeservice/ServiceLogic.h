#pragma once
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace fakeservice {

using ojson = nlohmann::ordered_json;

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

// The print service's side of the REST interface with a small sample
// catalogue: three publishers, five artists, five categories, twelve
// artworks (and as many generated ones as asked), four print media, one demo
// account. State changes made through
// the interface (edits, removals, uploads, media) last for the run.
class ServiceLogic {
 public:
  ServiceLogic(std::string user, std::string password, int generatedArtworks = 0);

  // Scheme, host and port of this server, for thumbnail and storage addresses.
  void setBaseUrl(const std::string& base);

  static const std::vector<std::string>& servicePaths();
  static bool isServicePath(const std::string& path);
  // One POST of the REST interface.
  Reply handle(const std::string& path, const std::string& body);

  // The rights script: form fields of the request.
  Reply rights(const std::string& user, const std::string& password) const;
  // Thumbnail JPEG of an artwork, by image identifier.
  std::optional<std::string> thumbnail(const std::string& imageId);
  // The storage PUT to a signed address made by the upload registration:
  // the refusal when the address or content type was not signed so, else
  // nothing. The body goes to a file; storageStored records it.
  std::optional<Reply> storageRefusal(const std::string& key, const std::string& signature,
                                      const std::string& stamp, const std::string& signedContentType,
                                      const std::string& contentType) const;
  Reply storageStored(const std::string& key, const std::string& path, long long size);
  std::optional<std::string> storedObject(const std::string& key) const;
  std::optional<std::string> storedObjectPath(const std::string& key) const;  // "" when not kept
  std::optional<long long> storedObjectSize(const std::string& key) const;
  // Comma-separated tags from one tag language into another; unknown words stay.
  static std::string translateTags(const std::string& text, const std::string& from, const std::string& to);

  // One more artwork of the catalogue, for the run (tags in every language empty).
  void addArtwork(const std::string& publisherId, const std::string& imageId, const std::string& itemName,
                  long width, long height, long dpi);
  // Replaces an artwork's tags in one tag language ("en", "de", ...); false
  // when there is no such artwork.
  bool setArtworkTags(const std::string& publisherId, const std::string& imageId, const std::string& lang,
                      const std::vector<std::string>& tags);

  std::string apiKey() const { return m_apiKey; }
  std::string user() const { return m_user; }
  std::string password() const { return m_password; }
  std::string storageSecret() const { return m_storageSecret; }

 private:
  struct Artwork {
    std::string imageId, publisherId, itemName, reference, artist, category;
    long width = 0, height = 0, dpi = 300;
    double costPerMm2 = 0.00003;
    long costUnit = 5;
    long printLimit = -1, limitedEdition = -1;
    double premiumFactor = 1.0, costFactorA = 1.0;
    bool available = true;
    std::map<std::string, std::vector<std::string>> tags;  // by tag language
    int hue = 0, motif = 0;
    std::string orientation() const;
  };
  struct PublisherMedium {
    std::string id, name;
    double costValue = 0, fixedCost = 0, factor = 1;
    long costUnit = 5;
    bool premium = false, available = true;
  };
  struct PrintMedium {
    std::string webName, profile, serverId, queue;
    long maxWidth = 0;
    double costPerM2 = 0;
  };

  ojson artworkJson(const Artwork& a) const;
  bool keyValid(const ojson& request) const;
  Artwork* findArtwork(const std::string& publisherId, const std::string& imageId);
  std::string signStorageKey(const std::string& key, const std::string& stamp) const;

  Reply login(const ojson& r);
  Reply publishers(const ojson& r);
  Reply artists(const ojson& r);
  Reply categories(const ojson& r);
  Reply images(const ojson& r);
  Reply medias(const ojson& r);
  Reply price(const ojson& r);
  Reply submitJob(const ojson& r);
  Reply vaultUpload(const ojson& r);
  Reply vaultUpdate(const ojson& r);
  Reply vaultRemove(const ojson& r);
  Reply publisherDefaults(const ojson& r);
  Reply publisherUpdate(const ojson& r);
  Reply businessDefaults(const ojson& r);
  Reply publisherMedias(const ojson& r);
  Reply publisherMediaAdd(const ojson& r);
  Reply publisherMediaUpdate(const ojson& r);
  Reply publisherMediaRemove(const ojson& r);

  mutable std::mutex m_mutex;
  std::string m_user, m_password, m_apiKey, m_storageSecret, m_baseUrl;
  std::string m_ownPublisher = "1";
  std::vector<std::pair<long, std::string>> m_publishers;
  std::vector<std::string> m_artists, m_categories;
  std::vector<Artwork> m_artworks;
  std::vector<PrintMedium> m_printMedia;
  std::vector<PublisherMedium> m_publisherMedia;
  int m_nextMedium = 4;
  int m_nextJob = 1001;
  ojson m_defaults;
  std::map<std::string, std::string> m_thumbnails;
  std::map<std::string, std::string> m_registered;  // storage key -> signing time
  std::map<std::string, std::string> m_stored;      // storage key -> file of its bytes
  std::map<std::string, long long> m_storedSizes;   // storage key -> bytes received
};

}  // namespace fakeservice
