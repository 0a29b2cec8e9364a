#pragma once
#include <QString>

#include "orders/PrintJob.h"

// What the order button keeps between its own steps: whether an order is
// under way and how the last one ended.
namespace orderstate {

struct State {
  bool busy = false;
  bool sent = false;  // the job went out (its outcome may be unknown)
  printjob::Outcome outcome = printjob::Outcome::NotPlaced;
};
State& state();

// Told when the job may have been placed but the answer can't say so.
QString outcomeUnknownText();

}  // namespace orderstate
