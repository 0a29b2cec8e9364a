#include "catalogue/window/ListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>

#include "platform/Exceptions.h"

namespace piDogSimpleListView {

ListView::ListView(QWidget* parent) : piDogScrollingCanvas(parent) {
  Interpolation = true;
  SetUseNativeScrollers(true);
  m_requestTimer.setSingleShot(true);
  m_requestTimer.setInterval(100);
  m_layoutTimer.setSingleShot(true);
  m_layoutTimer.setInterval(1);
  m_workerStep.setInterval(0);
  connect(&m_requestTimer, &QTimer::timeout, this, [this] {
    // A request while a pass runs is dropped: that pass is the only one.
    if (m_workerRunning || m_closed) return;
    m_workerRunning = true;
    m_workerIndex = 0;
    m_workerStep.start();
  });
  connect(&m_workerStep, &QTimer::timeout, this, &ListView::workerStep);
  connect(&m_layoutTimer, &QTimer::timeout, this, &ListView::layOut);
  connect(this, &piDogScrollingCanvas::Resized, this, &ListView::fitLayerWidth);
  connect(this, &piDogScrollingCanvas::PaintScrollingLayer, this, &ListView::paintCards);
  connect(this, &piDogScrollingCanvas::MouseDownScrollingLayer, this, &ListView::mouseDownOnLayer);
  connect(this, &piDogScrollingCanvas::Close, this, &ListView::stopCycle);
}

ListView::~ListView() {
  stopCycle();
}

ListItem* ListView::Item(int index) const {
  return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

int ListView::IndexOf(const ListItem* item) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].get() == item) return int(i);
  return -1;
}

int ListView::layerWidth() const {
  const QSize layer = ScrollingLayerSize();
  return layer.isEmpty() ? qMax(width(), MinWidth) : layer.width();
}

void ListView::DoUpdate() {
  if (m_closed || m_requestTimer.isActive()) return;
  m_requestTimer.start();
}

void ListView::AddItem(ListItem* item) {
  if (!item) throw NilObjectException("No card to add");
  item->SetUpdateDelgate([this] { DoUpdate(); });
  item->EditDelegate = [this](ListItem* chosen) { DoEdit(chosen); };
  item->SetWidth(layerWidth());
  m_items.emplace_back(item);
  DoUpdate();
}

void ListView::RemoveItem(ListItem* item) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].get() == item) {
      if (m_selected == item) m_selected = nullptr;
      m_retired.push_back(std::move(m_items[i]));
      m_items.erase(m_items.begin() + qsizetype(i));
      if (i < m_placed) --m_placed;
      QTimer::singleShot(0, this, &ListView::purgeRetired);
      DoUpdate();
      return;
    }
    if (m_items[i]->RemoveItem(item)) {
      DoUpdate();
      return;
    }
  }
}

void ListView::RemoveAll() {
  m_selected = nullptr;
  for (auto& item : m_items) {
    item->SetUpdateDelgate({});
    item->EditDelegate = {};
    m_retired.push_back(std::move(item));
  }
  m_items.clear();
  m_placed = 0;
  if (!m_retired.empty()) QTimer::singleShot(0, this, &ListView::purgeRetired);
  DoUpdate();
}

void ListView::purgeRetired() {
  // A card may still be on the stack of the click that emptied the list.
  if (m_dispatching > 0) {
    QTimer::singleShot(0, this, &ListView::purgeRetired);
    return;
  }
  m_retired.clear();
}

void ListView::SelectItem(ListItem* item) {
  if (!item || item == m_selected || IndexOf(item) < 0) return;
  item->SetSelected(true);
  DoEdit(item);
}

void ListView::DoEdit(ListItem* item) {
  if (m_selected == item) return;
  if (m_selected) m_selected->SetSelected(false);
  m_selected = item;
  ++m_dispatching;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{m_dispatching};
  emit SelectionChanged(this, item);
  update();
}

void ListView::workerStep() {
  if (m_closed) {
    m_workerStep.stop();
    m_workerRunning = false;
    return;
  }
  // The column is read again at every step: cards added meanwhile are
  // measured too, and an emptied list ends the pass. A step measures cards
  // for a few milliseconds, not one card: one card per turn of the event
  // loop left a long list unmeasured for as many turns as it has cards.
  if (m_workerIndex < m_items.size()) {
    QElapsedTimer slice;
    slice.start();
    do {
      m_items[m_workerIndex]->UpdateHeight();
      ++m_workerIndex;
    } while (m_workerIndex < m_items.size() && slice.nsecsElapsed() < MeasureSliceNs);
    return;
  }
  m_workerStep.stop();
  m_workerRunning = false;
  ++m_passes;
  if (!m_layoutTimer.isActive()) m_layoutTimer.start();
}

void ListView::layOut() {
  if (m_closed) return;
  qint64 total = 0;
  for (auto& item : m_items) {
    item->SetTop(total);
    total += item->Height();
  }
  m_placed = m_items.size();
  SetScrollingLayerSize(QSize(qMax(width(), MinWidth), int(qMin<qint64>(total, INT_MAX))));
  Invalidate();
}

void ListView::fitLayerWidth() {
  // Only a layer that has been given a size follows the list's width.
  const QSize layer = ScrollingLayerSize();
  if (!layer.isEmpty()) SetScrollingLayerSize(QSize(qMax(width(), MinWidth), layer.height()));
  const int w = layerWidth();
  for (auto& item : m_items)
    if (item->Width() != w) item->SetWidth(w);
}

void ListView::stopCycle() {
  m_closed = true;
  m_requestTimer.stop();
  m_workerStep.stop();
  m_layoutTimer.stop();
  m_workerRunning = false;
}

void ListView::paintCards(QPainter& g, const QRect& area) {
  g.setRenderHint(QPainter::Antialiasing);
  const QRectF rows(area);
  // Cards added since the last layout have no place yet: drawn, they would
  // all land on the first one, and a long list would take long to draw.
  const size_t placed = std::min(m_placed, m_items.size());
  for (size_t i = 0; i < placed; ++i) m_items[i]->Paint(g, rows, 0.0, 0.0);
}

void ListView::mouseDownOnLayer(int x, int y) {
  {
    ++m_dispatching;
    struct Done {
      int& depth;
      ~Done() { --depth; }
    } done{m_dispatching};
    for (size_t i = 0; i < m_items.size(); ++i) {
      ListItem* card = m_items[i].get();
      if (card->MouseDown(x, y)) break;
    }
  }
  // The keyboard comes to the list only after the click has chosen its card:
  // the field it leaves may start a search that replaces the cards, and the
  // click must not land on cards the person never saw.
  setFocus(Qt::MouseFocusReason);
}

void ListView::hideEvent(QHideEvent* e) {
  // Only when the list itself is hidden, not its page; Qt moves the keyboard
  // on after this event, unless it is no longer here.
  if (isHidden() && hasFocus() && parentWidget()) {
    m_keyboardParkedOn = parentWidget();
    m_keyboardParkedOn->setFocus(Qt::OtherFocusReason);
  }
  piDogScrollingCanvas::hideEvent(e);
}

void ListView::showEvent(QShowEvent* e) {
  piDogScrollingCanvas::showEvent(e);
  // Back to the list, unless the person has put the keyboard elsewhere meanwhile.
  if (m_keyboardParkedOn && QApplication::focusWidget() == m_keyboardParkedOn) setFocus(Qt::OtherFocusReason);
  m_keyboardParkedOn = nullptr;
}

}  // namespace piDogSimpleListView
