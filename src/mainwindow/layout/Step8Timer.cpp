#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

DesignTable designStep8() {
  return {
      D("Timer_Pricing").timer(0, 1000).on(&Timer::Action, &W_Main::Timer_Pricing_Action),
  };
}
// clang-format on
