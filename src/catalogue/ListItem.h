#pragma once
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QFont;

namespace piDogSimpleListView {

// One card of the card list: a caption, the record text it shows, a
// thumbnail of its picture, and optional nested cards. A card does not know
// its list: it reports through two notices, the update notice (something
// that changes its size or look was set) and the Edit notice (it was
// clicked). Setters store first, then send the update notice, on every write.
class ListItem {
 public:
  using Update = std::function<void()>;
  using Edit = std::function<void(ListItem*)>;

  ListItem() = default;
  // Sets Label and Value; Image only when the picture is not null. Sends nothing.
  ListItem(const QString& label, const QString& value, const QImage& picture = QImage());
  virtual ~ListItem();
  ListItem(const ListItem&) = delete;
  ListItem& operator=(const ListItem&) = delete;

  const QString& Label() const { return m_label; }
  void SetLabel(const QString& label);
  const QString& Value() const { return m_value; }
  void SetValue(const QString& value);
  qint64 Width() const { return m_width; }
  void SetWidth(qint64 width);  // sub-items get width - 15
  qint64 Height() const { return m_height; }
  void SetHeight(qint64 height);
  qint64 Top() const { return m_top; }
  void SetTop(qint64 top);  // places the sub-items too; no notice
  const QColor& BGColor() const { return m_bgColor; }
  void SetBGColor(const QColor& colour);
  void SetSelected(bool selected);
  // The picture; setting it builds the thumbnail (fits 200 x 200). A null
  // picture is stored but throws NilObjectException and sends nothing.
  const QImage& Image() const { return m_image; }
  void SetImage(const QImage& picture);
  const Update& UpdateDelgate() const { return m_update; }
  void SetUpdateDelgate(Update notice) { m_update = std::move(notice); }
  qint64 SubItemsTop() const { return m_subItemsTop; }

  // Plain fields: writing them sends nothing.
  bool Selected = false;
  qint64 Left = 0;
  QColor TextColor{0xFF, 0xFF, 0xFF};
  QColor BorderColor{0x77, 0x77, 0x77};
  QImage thumbnail;
  Edit EditDelegate;
  // The full record text this card stands for (Value holds the part shown).
  QString Record;
  std::vector<std::unique_ptr<ListItem>> SubItems;

  // Measures the card and its sub-items (record text at size 11, wrapped at
  // Width - 30), places the sub-items, stores Height (notice only when it
  // changed) and returns Height + 3.
  virtual qint64 UpdateHeight();
  // Draws the card and its sub-items when it meets the area's rows; a layer
  // point (x, y) lands at (x - scrollX, y - scrollY).
  virtual void Paint(QPainter& g, const QRectF& area, double scrollX, double scrollY);
  // Takes ownership; throws NilObjectException for no item.
  virtual void AddItem(ListItem* item);
  // Selects the card (or the sub-item hit) when the point lies strictly
  // inside it and sends the Edit notice; true when the point was inside.
  virtual bool MouseDown(int x, int y);
  virtual void doUpdate();
  // Removes and deletes the first occurrence at any depth; false when absent.
  virtual bool RemoveItem(ListItem* item);
  virtual void RemoveAll();

  // The fonts of the caption (13) and of the record text (11).
  static const QFont& captionFont();
  static const QFont& recordFont();

 private:
  QString m_label;
  QString m_value;
  Update m_update;
  qint64 m_top = 0;
  qint64 m_height = 0;
  QColor m_bgColor{0x33, 0x33, 0x33};
  qint64 m_width = 0;
  QImage m_image;
  qint64 m_subItemsTop = 0;
  // Text layout caches, rebuilt when the text or wrap width changes.
  struct TextCache;
  std::shared_ptr<TextCache> m_cache;
  TextCache& cache() const;
};

}  // namespace piDogSimpleListView
