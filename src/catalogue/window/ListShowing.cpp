// The one showing of the card list at a time: a newer one asked for while
// one runs is kept and starts once the running one has unwound.
#include "catalogue/window/ListShowing.h"

#include "mainwindow/W_Main.h"
#include "platform/BlockingWait.h"
#include "platform/Quitting.h"

namespace {
void startKept(W_Main& w) {
  const listshowing::Kind kind = w.keptShowing;
  w.keptShowing = listshowing::Kind::None;
  switch (kind) {
    case listshowing::Kind::Search:
      w.PVXsearch();
      break;
    case listshowing::Kind::PageTurn:
      listshowing::showTurnedPage(w);
      break;
    case listshowing::Kind::Favourites:
      w.PVXshowFavorites();
      break;
    case listshowing::Kind::None:
      break;
  }
}
}  // namespace

namespace listshowing {

bool deferred(W_Main& w, Kind kind) {
  const waitactions::Start start = waitactions::mayStart(waitactions::Work::Search);
  if (start == waitactions::Start::Disabled) return true;  // not while the running work lasts
  if (start == waitactions::Start::Allowed) {
    // Started now: whatever was kept is older.
    w.keptShowing = Kind::None;
    return false;
  }
  ++w.searchRun;  // the running one stops at its next wait
  w.keptShowing = kind;
  return true;
}

Running::Running(W_Main& w) : m_window(w) {}

Running::~Running() {
  if (m_window.keptShowing == Kind::None || quitting::requested()) return;
  // Queued: it starts once this showing's handler has returned, not on top
  // of it, nor under a wait that blocks the window.
  BlockingWait::runWhenNoneOpen(&m_window, [w = &m_window] { startKept(*w); });
}

}  // namespace listshowing
