#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"

DesignTable designStep8() {
  return {
      D("Timer_Pricing").timer(0, 1000).on(&Timer::Action, &W_Main::Timer_Pricing_Action),
  };
}
