#pragma once
#include <QVariant>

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
  bool Selected = false;
};

// The card list of search results and favourites: cards on the scrolling
// layer, over the list's background colour.
class ListView : public piDogScrollingCanvas {
  Q_OBJECT
public:
  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  // Narrowest width of the scrolling layer and of its cards.
  int MinWidth = 150;

  int Count() const { return int(m_items.size()); }
  ListItem* Item(int index) const;
  void AddItem(ListItem* item);  // takes ownership
  void RemoveAll();
  ListItem* SelectedItem() const { return m_selected; }
  // Makes a card of this list the selected one. Raises SelectionChanged only
  // when the card differs from the one already selected.
  void SelectItem(ListItem* item);

signals:
  void SelectionChanged(piDogSimpleListView::ListView* list, piDogSimpleListView::ListItem* item);

private:
  void fitLayerWidth();
  QList<ListItem*> m_items;
  ListItem* m_selected = nullptr;
};

}  // namespace piDogSimpleListView
