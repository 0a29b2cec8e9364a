/*
 * Owns the cards handed to it and requests a repaint whenever they change; RemoveAll forgets the
 * selection first, so no pointer to a deleted card remains.
 */
#include "catalogue/ListView.h"

namespace piDogSimpleListView {

ListView::ListView(QWidget* parent) : piDogScrollingCanvas(parent) {}

ListView::~ListView() { qDeleteAll(m_items); }

ListItem* ListView::Item(int index) const {
  return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

void ListView::AddItem(ListItem* item) {
  m_items.append(item);
  Invalidate();
}

void ListView::RemoveAll() {
  m_selected = nullptr;
  qDeleteAll(m_items);
  m_items.clear();
  Invalidate();
}

}  // namespace piDogSimpleListView
