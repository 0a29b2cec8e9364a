#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"

DesignTable designStep2() {
  return {
      D("Rectangle_W").in("TabPanel1", 1).at(0, 32, 1024, 739)
          .locks(LockLeft | LockTop | LockRight | LockBottom).noTabStop()
          .backColor(rgb(0x2A2A2A)).border(rgb(0x000000), 0),
  };
}
