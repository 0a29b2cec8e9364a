/*
 * Each style copies a widget's palette or font, alters the copy and sets it back, so other
 * attributes survive; a null widget is skipped.
 */
#include "mainwindow/W_Main.h"

void W_Main::TextField_Keyword_Open(QWidget* field) {
  if (!field) return;
  QPalette pal = field->palette();
  pal.setColor(QPalette::Base, QColor(0x33, 0x33, 0x33));
  pal.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
  field->setPalette(pal);
}

namespace {
void setFontSize(QWidget* label, double size) {
  if (!label) return;
  QFont f = label->font();
  // The size is in points and must be above zero, as Qt ignores other values with a warning.
  f.setPointSizeF(size);
  label->setFont(f);
}
}  // namespace

void W_Main::Label_pricedebug_Open(QWidget* label) {
  setFontSize(label, 9);
}
void W_Main::Label_PVXqueue_Open(QWidget* label) {
  setFontSize(label, 10);
}
