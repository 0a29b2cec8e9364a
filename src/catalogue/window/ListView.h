#pragma once
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "catalogue/ListItem.h"
#include "platform/ScrollingCanvas.h"

namespace piDogSimpleListView {

// The card list of search results and favourites: a column of cards on the
// scrolling layer. Every change of the column or of a card ends in an update
// request; requests within 100 ms make one pass that measures the cards in
// short steps between the window's events, then a 1 ms step stacks them, sizes
// the layer and redraws. The cycle stops when the list closes.
class ListView : public piDogScrollingCanvas {
  Q_OBJECT
 public:
  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  // Narrowest width of the scrolling layer and of its cards.
  int MinWidth = 150;

  int Count() const { return int(m_items.size()); }
  ListItem* Item(int index) const;
  int IndexOf(const ListItem* item) const;
  // Takes ownership; binds the card's notices to this list.
  void AddItem(ListItem* item);
  // Removes the card, or the first card holding it as a sub-item.
  void RemoveItem(ListItem* item);
  // Empties the column. The removed cards live on until the current event
  // is done, so a handler that runs inside a click may empty the list.
  void RemoveAll();
  ListItem* SelectedItem() const { return m_selected; }
  // Makes a card of this list the selected one, as a click on it does.
  // Raises SelectionChanged only when it differs from the selected one.
  void SelectItem(ListItem* item);

  // Update cycle state, for tests.
  bool UpdatePending() const { return m_requestTimer.isActive(); }
  bool Measuring() const { return m_workerRunning; }
  bool LayoutPending() const { return m_layoutTimer.isActive(); }
  int PassesRun() const { return m_passes; }
  // The cards the running pass has measured so far.
  int CardsMeasured() const { return int(m_workerIndex); }
  // How long one measuring step may keep the window from its events.
  static constexpr qint64 MeasureSliceNs = 4'000'000;
  // The update request: merged into one waiting within 100 ms.
  void DoUpdate();

 signals:
  void SelectionChanged(piDogSimpleListView::ListView* list, piDogSimpleListView::ListItem* item);

 protected:
  // Hidden while it has the keyboard (a search hides it), the list leaves
  // the keyboard with its parent rather than let Qt hand it to the next
  // field, and takes it back when it shows again.
  void hideEvent(QHideEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void DoEdit(ListItem* item);
  void workerStep();
  void layOut();
  void fitLayerWidth();
  void stopCycle();
  void paintCards(QPainter& g, const QRect& area);
  void mouseDownOnLayer(int x, int y);
  int layerWidth() const;
  void purgeRetired();

  std::vector<std::unique_ptr<ListItem>> m_items;
  std::vector<std::unique_ptr<ListItem>> m_retired;
  ListItem* m_selected = nullptr;
  QTimer m_requestTimer;  // 100 ms, single shot: starts a pass
  QTimer m_workerStep;    // 0 ms: measures one card per turn of the event loop
  QTimer m_layoutTimer;   // 1 ms, single shot: stacks the cards
  bool m_workerRunning = false;
  size_t m_workerIndex = 0;
  size_t m_placed = 0;  // the leading cards the last layout stacked
  int m_passes = 0;
  bool m_closed = false;
  int m_dispatching = 0;
  QPointer<QWidget> m_keyboardParkedOn;
};

}  // namespace piDogSimpleListView
