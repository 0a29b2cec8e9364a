#pragma once
#include <array>
#include <cstddef>

// What the person may start while a responsive wait runs (pendingevents::runAll,
// runAside, a keep-responsive exchange), in one table, and the only guard of
// it: every work below is marked while it runs, and every control that starts
// one asks the table first. Every such wait takes input as it comes, so
// whatever a click starts there runs on top of the waiting handler, and the
// waiting handler goes on only once it has ended. The table keeps that bounded:
// - Allowed: it starts at once, on top of the running work, which goes on
//   after it. Only work that ends by itself is allowed, and none of it can
//   start itself again inside itself. The running work's handler cannot go
//   on before the nested one has ended, even when its own step is done: its
//   rows or results come that much later (a search nested in an import holds
//   the import's rows until the search's answer and cards are in, at most
//   the search's time-outs). Holding the search back until the import has
//   ended instead would hold it for the whole import or upload.
// - Replaces: the running work is ended as no longer wanted and the new one
//   starts once the running wait has unwound, never inside it; requests made
//   meanwhile collapse into the latest one.
// - Disabled: its control is held disabled or its handler refuses it while
//   the running work lasts, and nothing is asked of the service.
namespace waitactions {

// The work that waits with the window answering, and what starts it.
enum class Work {
  Search,          // a search, a page turn, Show favourites: what the card list shows
  SingleArtwork,   // the details of a chosen card
  Order,           // Place PVX order, until its certificate is made
  Upload,          // Upload or Process List, the request and the file transfers
  Import,          // Import CSV: a batch list and its pictures' facts
  RoomImport,      // a room photo read, scaled and stored
  Certificate,     // the order's certificate page drawn and saved
  MetadataCheck,   // Check: a picture's file facts and embedded text read for the upload form
  Thumbnails,      // the search's card pictures fetched and decoded
  EditOpen,        // Edit: the chosen favourite's details fetched for the edit dialog
  ArtworkUpdate,   // the edit dialog's OK: the update and the search after it
  ArtworkRemoval,  // the edit dialog's Delete: the confirmation, the removal and the search after it
  MediaUpdate,     // Update of a print medium and the media lists loaded again
  MediaAdd,        // Add of a print medium and the media list loaded again
  MediaRemoval,    // Remove of a print medium and the media list loaded again
  Login,           // Log in and the lists loaded after it
};
inline constexpr std::size_t kWorkCount = 16;
static_assert(std::size_t(Work::Login) + 1 == kWorkCount, "one row and one column per work");

enum class Start { Allowed, Replaces, Disabled };

namespace detail {
constexpr Start A = Start::Allowed;
constexpr Start R = Start::Replaces;
constexpr Start D = Start::Disabled;
// Rows: the running work. Columns, in the order of Work: what starts.
// What each row means for the person:
// - Search, Thumbnails: a newer search, page or favourites list replaces the
//   one on the way; everything else may be used meanwhile.
// - SingleArtwork: anything; a card chosen meanwhile makes the older details
//   unwanted.
// - Order, Certificate: one order at a time; the order button is off until
//   the certificate is saved.
// - Upload, Import: one of them at a time, and no Check meanwhile (the form's
//   labels are the upload's).
// - RoomImport: one room photo at a time.
// - MetadataCheck: one Check at a time; the labels show the file read.
// - EditOpen: Edit pressed again meanwhile opens nothing more.
// - ArtworkUpdate, ArtworkRemoval: the edit dialog's OK and Delete are off
//   until the request and its search have ended.
// - MediaUpdate, MediaAdd, MediaRemoval: one change of the media list at a
//   time, until the list is loaded again.
// - Login: Log in is off until its lists are loaded.
// Columns: Search, SingleArtwork, Order, Upload, Import, RoomImport,
// Certificate, MetadataCheck, Thumbnails, EditOpen, ArtworkUpdate,
// ArtworkRemoval, MediaUpdate, MediaAdd, MediaRemoval, Login.
constexpr std::array<std::array<Start, kWorkCount>, kWorkCount> kTable{{
    /* Search        */ {R, A, A, A, A, A, A, A, R, A, A, A, A, A, A, A},
    /* SingleArtwork */ {A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A},
    /* Order         */ {A, A, D, A, A, A, D, A, A, A, A, A, A, A, A, A},
    /* Upload        */ {A, A, A, D, D, A, A, D, A, A, A, A, A, A, A, A},
    /* Import        */ {A, A, A, D, D, A, A, D, A, A, A, A, A, A, A, A},
    /* RoomImport    */ {A, A, A, A, A, D, A, A, A, A, A, A, A, A, A, A},
    /* Certificate   */ {A, A, D, A, A, A, D, A, A, A, A, A, A, A, A, A},
    /* MetadataCheck */ {A, A, A, A, A, A, A, D, A, A, A, A, A, A, A, A},
    /* Thumbnails    */ {R, A, A, A, A, A, A, A, R, A, A, A, A, A, A, A},
    /* EditOpen      */ {A, A, A, A, A, A, A, A, A, D, A, A, A, A, A, A},
    /* ArtworkUpdate */ {A, A, A, A, A, A, A, A, A, A, D, D, A, A, A, A},
    /* ArtworkRemov. */ {A, A, A, A, A, A, A, A, A, A, D, D, A, A, A, A},
    /* MediaUpdate   */ {A, A, A, A, A, A, A, A, A, A, A, A, D, D, D, A},
    /* MediaAdd      */ {A, A, A, A, A, A, A, A, A, A, A, A, D, D, D, A},
    /* MediaRemoval  */ {A, A, A, A, A, A, A, A, A, A, A, A, D, D, D, A},
    /* Login         */ {A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, D},
}};
}  // namespace detail

constexpr Start during(Work running, Work starting) {
  return detail::kTable[std::size_t(running)][std::size_t(starting)];
}

// How many of each work run now on the window's thread (nested ones count
// each). Only the window's thread touches these.
inline std::array<int, kWorkCount>& runningCounts() {
  static std::array<int, kWorkCount> counts{};
  return counts;
}

inline bool running(Work work) {
  return runningCounts()[std::size_t(work)] > 0;
}

// What `starting` may do now: the strictest answer over all running work.
inline Start mayStart(Work starting) {
  Start answer = Start::Allowed;
  for (std::size_t i = 0; i < kWorkCount; ++i) {
    if (runningCounts()[i] == 0) continue;
    const Start s = during(Work(i), starting);
    if (s == Start::Disabled) return s;
    if (s == Start::Replaces) answer = s;
  }
  return answer;
}

// True when `starting` may not start now: the control that asks does nothing.
inline bool refused(Work starting) {
  return mayStart(starting) == Start::Disabled;
}

// Marks a work as running for the life of the object.
class Running {
 public:
  explicit Running(Work work) : m_work(work) { ++runningCounts()[std::size_t(work)]; }
  ~Running() { --runningCounts()[std::size_t(m_work)]; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  Work m_work;
};

}  // namespace waitactions
