#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"

DesignTable designStep3() {
  return {
      D("Rectangle_P").in("TabPanel1", 2).at(0, 32, 1024, 739)
          .locks(LockLeft | LockTop | LockRight | LockBottom).noTabStop()
          .backColor(rgb(0x2A2A2A)).border(rgb(0x000000), 0),
  };
}
