#pragma once
#include "mainwindow/WaitActions.h"

class W_Main;

// What the card list shows comes from one showing at a time: a search, a
// page turn or a favourites list. A newer one replaces the one under way
// (see mainwindow/WaitActions.h): the running one is told it is no longer
// wanted and ends at its next wait, and the newer starts once that wait has
// unwound, never inside it. Requests made meanwhile collapse into the
// latest, so a held arrow key cannot pile searches on the stack.
namespace listshowing {

enum class Kind { None, Search, PageTurn, Favourites };

// True when a showing runs: it is ended as no longer wanted and `kind` is
// kept to start after it (replacing any kept before); true also while the
// table refuses a showing. False: start it now.
bool deferred(W_Main& w, Kind kind);

// The search of the page the arrows moved to (Browsing.cpp).
void showTurnedPage(W_Main& w);

// Held by a showing for as long as it runs; when it ends, the showing asked
// for meanwhile starts from a queued call.
class Running {
 public:
  explicit Running(W_Main& w);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  W_Main& m_window;
  waitactions::Running m_work{waitactions::Work::Search};
};

}  // namespace listshowing
