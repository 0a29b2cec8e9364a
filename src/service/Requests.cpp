#include "service/Requests.h"

#include <algorithm>
#include <iterator>

namespace {

// The texts are the log's own, spelling and blanks included.
const RequestRow kRows[] = {
    {Request::Login, "/core/apikey", 0, "OK", "PVXError: API Error:", "APIkey"},
    {Request::Publishers, "/pvx/publishers", 0, "OK", "PVXError: API Error:", nullptr},
    {Request::Artists, "/pvx/artists", 15, "OK", "Artists API error: ", "Artists"},
    {Request::Categories, "/pvx/categories", 15, "OK", "Artists Category error: ", "Categories"},
    {Request::Medias, "/pvx/medias", 5, "OK", "Media API error:", "Medias"},
    {Request::PublisherDefaults, "/core/publisher", 5, "OK",
     "GetPublisherDefaults API error:", "PublisherID"},
    {Request::UpdateFactors, "/core/publisher/update", 0, "Valid request",
     "PVXError: API  update factorsError:", "Success", true, true, false},
    {Request::PublisherMedias, "/core/publisher/medias", 5, "OK", "Medias API error:", "Medias"},
    {Request::BusinessDefaults, "/core/publisher/business", 5, "OK",
     "GetBusinessDefaults API error:", "PublisherID"},
    {Request::MediaUpdate, "/core/publisher/medias/update", 0, "Valid Media Updaterequest",
     "PVXError: API  update mediasError:", "Success", true, true, false},
    {Request::MediaAdd, "/core/publisher/medias/add", 0, "Valid Media Add request",
     "PVXError: API  add mediasError:", "PaperMediaID", true, true, false},
    {Request::MediaRemove, "/core/publisher/medias/remove", 0, "Valid Media Remove request",
     "PVXError: API  remove mediasError:", "Success", true, true, false},
    {Request::ImageSearch, "/pvx/images", 15, "OK", "PVXError: image search error: ", "Total", false, false,
     true, false},
    // Read by the upload once the exchange completed: a failed one has no answer.
    {Request::Upload, "/core/vault/upload", 15, "OK:", "UploadRequest API error: ", nullptr, false, false,
     false, false},
    // The answer is judged by its reader: raw here, decoded there.
    {Request::VaultUpdate, "/core/vault/update", 0, "Valid request", "PVXError: API Error:", nullptr, true,
     false, false, false},
    {Request::VaultRemove, "/core/vault/remove", 0, "Valid request", "PVXError: API Error:", nullptr, true,
     false, false, false},
    // Refusal words come as bare text, so the price reader tests and parses itself.
    {Request::Price, "/pvx/images/price", 0, "Valid request", "PVXError: API Error:", nullptr, true, false,
     false, false},
    // The order reads its answer itself: a refusal in the raw text, then JSON.
    {Request::PrintJob, "/pvx/jobs/submit", 15, "", "Artists API error: ", nullptr, false, false, false,
     false},
};

}  // namespace

const RequestRow& requestRow(Request id) {
  for (const RequestRow& row : kRows)
    if (row.id == id) return row;
  // Every enumerator has a row; reaching here is a programming error.
  throw std::logic_error("service request without a row");
}

qint64 uploadAnswerLimit(qint64 files) {
  return ServiceRequest::kDefaultMaxAnswerBytes + std::max<qint64>(0, files) * kUploadAnswerBytesPerFile;
}

ServiceRequest serviceRequest(Request id, const nlohmann::ordered_json& body, const CallOptions& options) {
  const RequestRow& row = requestRow(id);
  ServiceRequest request;
  request.path = QString::fromLatin1(row.path);
  request.body = body;
  request.timeoutSeconds = row.timeoutSeconds > 0 ? row.timeoutSeconds : options.sessionTimeoutSeconds;
  request.keepResponsive = options.keepResponsive;
  request.stillWanted = options.stillWanted;
  request.acceptZero = row.acceptZero;
  request.decode = row.decode;
  request.acceptedLog = QString::fromLatin1(row.acceptedLog);
  request.refusedPrefix = QString::fromLatin1(row.refusedPrefix);
  if (row.marker) request.marker = QString::fromLatin1(row.marker);
  request.markerAsWord = row.markerAsWord;
  request.parse = row.parseAnswer;
  // A page of cards with their records can be large; every other answer is small.
  request.maxAnswerBytes =
      id == Request::ImageSearch ? kMaxSearchAnswerBytes : ServiceRequest::kDefaultMaxAnswerBytes;
  if (id == Request::Upload) {
    const auto files = body.find("ImageKeys");
    request.maxAnswerBytes =
        uploadAnswerLimit(files != body.end() && files->is_array() ? qint64(files->size()) : 0);
  }
  return request;
}

ServiceAnswer callService(Request id, const nlohmann::ordered_json& body, const LogFn& log,
                          const CallOptions& options) {
  return ServiceCall(serviceRequest(id, body, options), log);
}
