/*
 * Lays out, draws and hit-tests one card and the cards nested in it. UpdateHeight measures the
 * texts and stacks the nested cards from m_subItemsTop down; Paint and MouseDown then rely on the
 * stored top, width and height, so it has to run after a change of text, width or picture.
 * Positions are in the coordinates of the scrolled layer, and Paint subtracts the scroll offset.
 * Notices from nested cards climb through their parent to whoever set the outermost update notice.
 */
#include "catalogue/ListItem.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <cmath>

#include "catalogue/CardGeometry.h"
#include "platform/Exceptions.h"

namespace piDogSimpleListView {

namespace {

constexpr double kCorner = 7.5;  // corner arcs 15 wide and high
constexpr int kRecordDrawWidth = 190;

QFont sizedFont(int pixels) {
  QFont f;
  f.setPixelSize(pixels);
  return f;
}

// One text laid out once per text and wrap width, for measuring and drawing.
struct Wrapped {
  QString text;
  // Negative so that the first call does its work even for an empty text, which would otherwise
  // equal the initial one.
  double width = -1;
  QStaticText layout;
  double height = 0;
  // Only the height: no layout kept for drawing.
  void measure(const QString& t, double w, const QFont& font) {
    // The font is not compared, so one Wrapped must be used with one font only. It must also stay
    // with either measure or set: after measure, a set with the same text and width would return
    // here and leave the layout empty.
    if (t == text && w == width) return;
    text = t;
    width = w;
    const QFontMetricsF metrics(font);
    height = metrics.boundingRect(QRectF(0, 0, std::max(1.0, w), 1e7), Qt::TextWordWrap, t).height();
  }
  void set(const QString& t, double w, const QFont& font) {
    if (t == text && w == width) return;
    text = t;
    width = w;
    // Plain static text keeps line feeds only as line separators.
    QString lines = t;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout = QStaticText(lines);
    layout.setTextFormat(Qt::PlainText);
    layout.setTextWidth(std::max(1.0, w));
    layout.setPerformanceHint(QStaticText::AggressiveCaching);
    layout.prepare(QTransform(), font);
    height = layout.size().height();
  }
};

}  // namespace

// The record has two entries because it is measured at the card's width and drawn at a fixed one;
// sharing one would also make the two widths evict each other at every repaint.
struct ListItem::TextCache {
  Wrapped caption;        // at Width - 15, size 13
  Wrapped recordMeasure;  // at Width - 30, size 11
  Wrapped recordDraw;     // at 190, size 11
};

ListItem::ListItem(const QString& label, const QString& value, const QImage& picture)
    : m_label(label), m_value(value) {
  if (!picture.isNull()) SetImage(picture);
}

ListItem::~ListItem() = default;

const QFont& ListItem::captionFont() {
  static const QFont f = sizedFont(13);
  return f;
}

const QFont& ListItem::recordFont() {
  static const QFont f = sizedFont(11);
  return f;
}

ListItem::TextCache& ListItem::cache() const {
  auto& self = const_cast<ListItem&>(*this);
  // Created on first use, so a card that is neither measured nor painted holds no layouts.
  if (!self.m_cache) self.m_cache = std::make_shared<TextCache>();
  return *self.m_cache;
}

void ListItem::doUpdate() {
  if (m_update) m_update();
}

void ListItem::SetLabel(const QString& label) {
  m_label = label;
  doUpdate();
}

void ListItem::SetValue(const QString& value) {
  m_value = value;
  doUpdate();
}

void ListItem::SetWidth(qint64 width) {
  m_width = width;
  // Each nested card sends its own notice, which reaches this card's doUpdate, so one width change
  // can notify several times.
  for (auto& sub : SubItems) sub->SetWidth(m_width - 15);
  doUpdate();
}

void ListItem::SetHeight(qint64 height) {
  m_height = height;
  doUpdate();
}

void ListItem::SetTop(qint64 top) {
  m_top = top;
  qint64 y = top + m_subItemsTop;
  for (auto& sub : SubItems) {
    sub->SetTop(y);
    // The step must equal the one in UpdateHeight, which adds 3 to a returned height that already
    // includes 3; otherwise nested cards would jump when the parent is moved.
    y += sub->Height() + 6;
  }
}

void ListItem::SetBGColor(const QColor& colour) {
  m_bgColor = colour;
  doUpdate();
}

void ListItem::SetSelected(bool selected) {
  Selected = selected;
  doUpdate();
}

void ListItem::SetImage(const QImage& picture) {
  m_image = picture;
  // This has to come before the ratio, because a null picture has width and height 0.
  if (picture.isNull()) throw NilObjectException("The card was given no picture");
  const QSize size = cardgeometry::thumbnailSize(picture.width(), picture.height());
  // The ratio fits the picture into 100 x 100 and is doubled when drawing. For 3000 x 2000 it is
  // 0.0333, so the target is 200 x 133.3.
  const double ratio = std::min(100.0 / picture.width(), 100.0 / picture.height());
  if (picture.size() == size) {
    thumbnail = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    QImage t(size, QImage::Format_ARGB32_Premultiplied);
    t.fill(Qt::transparent);
    QPainter p(&t);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The unrounded target keeps the proportions of the picture, its
    // transparency included.
    p.drawImage(QRectF(0, 0, picture.width() * ratio * 2, picture.height() * ratio * 2), picture);
    // The painter must end before its image is copied, as it is still painting on it until then.
    p.end();
    thumbnail = t;
  }
  doUpdate();
}

qint64 ListItem::UpdateHeight() {
  TextCache& c = cache();
  c.recordMeasure.measure(m_value, double(m_width - 30), recordFont());
  m_subItemsTop =
      cardgeometry::contentHeight(thumbnail.isNull() ? 0 : thumbnail.height(), c.recordMeasure.height);
  if (thumbnail.isNull() && !m_value.isEmpty()) {
    // Without a picture the height above does not count the caption, and
    // the text's last line (a favourite's "(not available)") would be cut
    // off: the card reaches at least below the text as Paint places it.
    c.caption.set(m_label, double(m_width - 15), captionFont());
    c.recordDraw.set(m_value, kRecordDrawWidth, recordFont());
    // The 5 and the 3 are the offsets Paint uses above the caption and above the record, so they
    // change together. A caption 16 high and a record 40.5 high give 66.5, rounded up to 67.
    const qint64 textBottom = qint64(std::ceil(5 + c.caption.height + 3 + c.recordDraw.height + 2));
    m_subItemsTop = std::max<qint64>(m_subItemsTop, textBottom);
  }
  qint64 y = m_subItemsTop;
  for (size_t i = 0; i < SubItems.size(); ++i) {
    ListItem& sub = *SubItems[i];
    // The nested card is placed before it is measured, because its own UpdateHeight positions its
    // children from its top.
    sub.SetTop(m_top + y);
    y += sub.UpdateHeight() + 3;
  }
  if (y != m_height) doUpdate();
  m_height = y;
  return m_height + 3;
}

void ListItem::Paint(QPainter& g, const QRectF& area, double scrollX, double scrollY) {
  // Nested cards lie within this card's height, so skipping the card may skip them as well.
  if (!cardgeometry::meetsArea(double(m_top), double(m_height), area.top(), area.bottom())) return;
  const double x0 = double(Left) - scrollX;
  const double y0 = double(m_top) - scrollY;
  const QRectF card(x0, y0, double(m_width), double(m_height));
  g.setPen(Qt::NoPen);
  g.setBrush(m_bgColor);
  g.drawRoundedRect(card, kCorner, kCorner);
  QColor outline = BorderColor;
  // Selection shows as an outline 1.5 times as bright, capped at full value. Greys have no hue and
  // report -1, which fromHsvF does not accept, hence the 0.
  if (Selected)
    outline = QColor::fromHsvF(BorderColor.hsvHueF() < 0 ? 0 : BorderColor.hsvHueF(),
                               BorderColor.hsvSaturationF(), std::min(1.0f, BorderColor.valueF() * 1.5f));
  g.setPen(outline);
  g.setBrush(Qt::NoBrush);
  g.drawRoundedRect(card, kCorner, kCorner);

  TextCache& c = cache();
  g.setPen(TextColor);
  const int U = int(std::trunc(double(m_top) + 5 - scrollY));
  c.caption.set(m_label, double(m_width - 15), captionFont());
  g.setFont(captionFont());
  g.drawStaticText(QPointF(double(Left) + 10 - scrollX, U), c.caption.layout);
  const int B = int(std::trunc(U + c.caption.height));
  if (!m_value.isEmpty()) {
    c.recordDraw.set(m_value, kRecordDrawWidth, recordFont());
    g.setFont(recordFont());
    g.drawStaticText(QPointF(double(Left) + 15 - scrollX, B + 3), c.recordDraw.layout);
  }
  // On whole pixels the thumbnail is copied, not resampled.
  if (!thumbnail.isNull()) g.drawImage(QPoint(int(std::trunc(x0 + double(m_width) * 0.5)), B + 5), thumbnail);
  for (size_t i = 0; i < SubItems.size(); ++i) SubItems[i]->Paint(g, area, scrollX, scrollY);
}

// Look, width and left edge are derived from this card at the time of adding, and the Edit notice
// is copied. Set these on the parent first: later changes to its colours, Left or EditDelegate do
// not reach the nested card.
void ListItem::AddItem(ListItem* item) {
  if (!item) throw NilObjectException("No card to add");
  // Capturing this is sound as long as the nested card stays owned by this one, since SubItems
  // destroys it along with its parent.
  item->SetUpdateDelgate([this] { doUpdate(); });
  item->EditDelegate = EditDelegate;
  item->SetWidth(m_width - 15);
  item->Left = Left + 10;
  float h, s, v;
  m_bgColor.getHsvF(&h, &s, &v);
  if (h < 0) h = 0;
  // Nested cards are a step lighter than their parent: with the default grey the value goes from
  // 0.2 to 0.3, and the outline from about 0.47 to 0.57.
  item->SetBGColor(QColor::fromHsvF(h, s, std::clamp(v + 0.1f, 0.0f, 1.0f)));
  item->BorderColor = QColor::fromHsvF(h, std::clamp(s - 0.2f, 0.0f, 1.0f),
                                       std::clamp(BorderColor.valueF() + 0.1f, 0.0f, 1.0f));
  SubItems.emplace_back(item);
  if (m_update) m_update();
}

bool ListItem::MouseDown(int x, int y) {
  if (!(Left < x && x < Left + m_width && m_top < y && y < m_top + m_height)) return false;
  // Nested cards are asked first, so a hit there selects that card alone and this one stays as it
  // was. Other cards are not deselected here.
  for (size_t i = 0; i < SubItems.size(); ++i)
    if (SubItems[i]->MouseDown(x, y)) return true;
  SetSelected(true);
  if (EditDelegate) EditDelegate(this);
  return true;
}

bool ListItem::RemoveItem(ListItem* item) {
  for (auto it = SubItems.begin(); it != SubItems.end(); ++it) {
    if (it->get() == item) {
      // Erasing deletes the card and invalidates the iterator, so the loop must be left at once.
      // No update notice is sent, here or in RemoveAll.
      SubItems.erase(it);
      return true;
    }
    if ((*it)->RemoveItem(item)) return true;
  }
  return false;
}

void ListItem::RemoveAll() {
  SubItems.clear();
}

}  // namespace piDogSimpleListView
