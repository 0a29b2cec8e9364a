#include "catalogue/window/ListView.h"

namespace piDogSimpleListView {

ListView::ListView(QWidget* parent) : piDogScrollingCanvas(parent) {
  Interpolation = true;
  SetUseNativeScrollers(true);
  connect(this, &piDogScrollingCanvas::Resized, this, &ListView::fitLayerWidth);
}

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

void ListView::SelectItem(ListItem* item) {
  if (!item || item == m_selected || !m_items.contains(item)) return;
  if (m_selected) m_selected->Selected = false;
  m_selected = item;
  item->Selected = true;
  Invalidate();
  emit SelectionChanged(this, item);
}

void ListView::fitLayerWidth() {
  // Only a layer that has been given a size follows the list's width.
  const QSize layer = ScrollingLayerSize();
  if (layer.isEmpty()) return;
  SetScrollingLayerSize(QSize(qMax(width(), MinWidth), layer.height()));
}

}  // namespace piDogSimpleListView
