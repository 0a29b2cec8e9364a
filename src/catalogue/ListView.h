#pragma once
#include "platform/ScrollingCanvas.h"

namespace piDogSimpleListView {

class ListView;

// One card of the list. The catalogue gives cards their content.
class ListItem {
public:
  virtual ~ListItem() = default;
  QString Caption;
  QVariant Tag;
  int Height = 0;
};

// The card list of search results and favourites.
class ListView : public piDogScrollingCanvas {
  Q_OBJECT
public:
  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  int Count() const { return int(m_items.size()); }
  ListItem* Item(int index) const;
  void AddItem(ListItem* item);  // takes ownership
  void RemoveAll();
  ListItem* SelectedItem() const { return m_selected; }

signals:
  void SelectionChanged(piDogSimpleListView::ListView* list, piDogSimpleListView::ListItem* item);

private:
  QList<ListItem*> m_items;
  ListItem* m_selected = nullptr;
};

}  // namespace piDogSimpleListView
