/*
 * Builds a window's controls on top of Qt's widgets: input arrives in Qt event overrides, is
 * offered to an optional std::function hook, and goes on to Qt's own handling or out as a signal.
 * A hook that returns true claims the key, press or drawing step; an unset hook leaves Qt's
 * behaviour in place. Painting reads plain fields and hooks at paint time. The tab panel and the
 * canvas keep a small flag between events to tell their own changes or drags from other input.
 * Free functions at the end read and write controls that may be null.
 */
#include "platform/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace {
// Gives the KeyDown hooks one string per key. Arrow keys carry no text in Qt, so they are mapped
// to the control characters 28 to 31; another key without text gives an empty string, and the hook
// must then go by the key code.
QString keyText(QKeyEvent* e) {
  if (!e->text().isEmpty()) return e->text();
  switch (e->key()) {
    case Qt::Key_Up:
      return QString(QChar(30));
    case Qt::Key_Down:
      return QString(QChar(31));
    case Qt::Key_Left:
      return QString(QChar(28));
    case Qt::Key_Right:
      return QString(QChar(29));
    default:
      return {};
  }
}
}  // namespace

Label::Label(QWidget* parent) : QLabel(parent) {
  // Text from the service or from files is never read as markup.
  setTextFormat(Qt::PlainText);
}

void Label::setNarrowToFit(bool on) {
  m_narrowToFit = on;
  update();
}

// Tries each stretch from 99 down to 80 and returns the first that fits, so the letters are
// narrowed no more than needed: a text 100 px wide in 90 px of room ends near 90. If even 80 is
// too wide, the font at 80 is returned. Wrapped text is left alone, as it can use more lines.
QFont Label::shownFont() const {
  QFont f = font();
  if (!m_narrowToFit || wordWrap()) return f;
  const int room = contentsRect().width() - 2 * margin();
  if (fontMetrics().horizontalAdvance(text()) <= room) return f;
  for (int stretch = 99; stretch >= 80; --stretch) {
    f.setStretch(stretch);
    if (QFontMetrics(f).horizontalAdvance(text()) <= room) return f;
  }
  return f;
}

void Label::paintEvent(QPaintEvent* e) {
  const QFont f = shownFont();
  // An equal font means nothing was narrowed, so QLabel draws as usual. Otherwise the frame,
  // margin, mirrored alignment and disabled look are reproduced here, because QLabel would draw
  // with the widget's own font.
  if (f == font()) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  drawFrame(&p);
  p.setFont(f);
  const int m = margin();
  style()->drawItemText(&p, contentsRect().adjusted(m, m, -m, -m),
                        int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(),
                        text(), foregroundRole());
}

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
  // textChanged fires for typing as well as for text set from code, so both refit the letters.
  connect(this, &QLineEdit::textChanged, this, [this] { fitText(); });
}

void TextField::setText(const QString& text) {
  // QLineEdit puts the cursor after the text, and shows its tail.
  QLineEdit::setText(text);
  showStart();
}

// Asks for the window's focus widget, not hasFocus(): a window in the background still remembers
// its field, and that field's cursor must not jump either.
void TextField::showStart() {
  // The field the keyboard is in keeps its cursor where the person types.
  if (cursorPosition() == 0 || window()->focusWidget() == this) return;
  setCursorPosition(0);
}

void TextField::setNarrowToFit(bool on) {
  // The base is taken only when narrowing goes from off to on. Later the font may already be
  // narrowed by fitText, and taking that stretch as the base would keep the text from widening
  // again.
  if (on && !m_narrowToFit) m_baseStretch = font().stretch();
  m_narrowToFit = on;
  fitText();
}

// Mirrors QLineEdit's inner layout so that fitText measures against the real space: a contents
// rectangle 100 px wide without text margins leaves 100 - 4 - 1 = 95.
int TextField::textRoom() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // QLineEdit keeps 2 px free on either side of its text, and a pixel for the cursor.
  return contents.marginsRemoved(textMargins()).width() - 2 * 2 - 1;
}

// Starts from the base stretch each time, not from the present one, so a text that gets shorter
// goes back to wider letters. When nothing down to 80 fits, 80 stays and the field scrolls.
void TextField::fitText() {
  if (!m_narrowToFit) return;
  QFont f = font();
  f.setStretch(m_baseStretch);
  const int room = textRoom();
  if (QFontMetrics(f).horizontalAdvance(text()) > room) {
    for (int stretch = 99; stretch >= 80; --stretch) {
      f.setStretch(stretch);
      if (QFontMetrics(f).horizontalAdvance(text()) <= room) break;
    }
  }
  // The font is set only when the stretch differs, so typing that still fits does not touch it.
  if (f.stretch() != font().stretch()) setFont(f);
}

void TextField::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  fitText();
}

void TextField::keyPressEvent(QKeyEvent* e) {
  // The hook runs before the field handles the key, so text() does not yet hold the typed
  // character.
  if (KeyDown && KeyDown(keyText(e), e->key())) {
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TextField::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  emit LostFocus();
}

void TextField::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  emit GotFocus();
}

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {}

void TextArea::keyPressEvent(QKeyEvent* e) {
  if (KeyDown && KeyDown(keyText(e), e->key())) {
    e->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TextArea::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  emit LostFocus();
}

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
  // No button of a window answers Return by default; dialogs opt in.
  setAutoDefault(false);
  setDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // An ignored key event goes on to the parent widget, which is how the window gets to see the
      // arrows.
      e->ignore();
      return;
    default:
      QPushButton::keyPressEvent(e);
  }
}

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {
  // toggled, unlike clicked, also fires for setChecked, but only when the state changes: setting
  // the value it already has raises no Action.
  connect(this, &QCheckBox::toggled, this, [this](bool) { emit Action(); });
}

Rectangle::Rectangle(QWidget* parent) : QWidget(parent) {}

void Rectangle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, CornerWidth > 0);
  // A pen is centred on the outline it draws, so the shape is drawn in by half the border to keep
  // the border inside the widget. With a border of 1, a 100 by 40 widget gets a rectangle from
  // 0.5, 0.5 to 99.5, 39.5.
  const qreal half = BorderThickness / 2.0;
  QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
  p.setBrush(FillColor);
  // No border needs NoPen, since Qt draws a pen of width 0 as a one-pixel line.
  if (BorderThickness > 0)
    p.setPen(QPen(BorderColor, BorderThickness));
  else
    p.setPen(Qt::NoPen);
  if (CornerWidth > 0)
    p.drawRoundedRect(r, CornerWidth / 2.0, CornerWidth / 2.0);
  else
    p.drawRect(r);
}

RoundRectangle::RoundRectangle(QWidget* parent) : Rectangle(parent) {
  // CornerWidth is the full width of the corner's ellipse and is halved when drawn, so 10 gives a
  // radius of 5.
  CornerWidth = 10;
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt reports moves only while a button is held, and MouseMove would not fire
  // for plain hovering.
  setMouseTracking(true);
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!Backdrop.isNull()) p.drawImage(QPoint(0, 0), Backdrop);
  // The painter lives only for this call, so receivers must draw during the signal and must not
  // keep the reference.
  emit Paint(p);
}

void Canvas::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // The hook's answer decides whether this press starts a drag; without a hook there is none, and
  // neither MouseDrag nor MouseUp follows.
  m_dragging = MouseDown ? MouseDown(pt.x(), pt.y()) : false;
}

void Canvas::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // A drag also needs the left button down. Other moves, including those after a press the hook
  // declined, go out as MouseMove.
  if (m_dragging && (e->buttons() & Qt::LeftButton))
    emit MouseDrag(pt.x(), pt.y());
  else
    emit MouseMove(pt.x(), pt.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (m_dragging) emit MouseUp(pt.x(), pt.y());
  m_dragging = false;
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // Qt sends this in place of the second press, so MouseDown does not run for it and the release
  // that follows raises no MouseUp.
  emit DoubleClick(pt.x(), pt.y());
}

void Canvas::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  emit MouseExit();
}

void Canvas::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  emit MouseEnter();
}

// Pictures, files and text are what a canvas takes once it accepts drops.
void Canvas::dragEnterEvent(QDragEnterEvent* e) {
  const QMimeData* m = e->mimeData();
  // Qt delivers no drop for a drag that was not accepted on entry, so this test also decides what
  // can reach dropEvent.
  if (m && (m->hasImage() || m->hasUrls() || m->hasText())) e->acceptProposedAction();
}

void Canvas::dropEvent(QDropEvent* e) {
  // Accepting first sets the drop action to the proposed one, which the signal then reports. The
  // data belongs to the drag, so receivers must read it during the signal.
  e->acceptProposedAction();
  emit DropObject(e->mimeData(), e->dropAction());
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
  // Twelve steps of 80 ms make one turn in just under a second (960 ms).
  m_spin.setInterval(80);
  connect(&m_spin, &QTimer::timeout, this, [this] {
    m_step = (m_step + 1) % 12;
    update();
  });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = QRectF(rect()).center();
  const qreal r = qMin(width(), height()) / 2.0 - 1;
  p.translate(c);
  for (int i = 0; i < 12; ++i) {
    QColor col = palette().color(QPalette::WindowText);
    // The opacity climbs from 0.15 to 1.0 around the wheel. At step 3, spoke 3 gives 0 and is
    // faintest, while spoke 2 gives 11 and is full; as the step grows, the bright spoke moves
    // clockwise with its fading tail behind it.
    col.setAlphaF(0.15 + 0.85 * ((i + 12 - m_step) % 12) / 11.0);
    p.setPen(QPen(col, qMax(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r));
    p.rotate(30);
  }
}

// The timer runs only between show and hide, so a hidden wheel causes no wakeups.
void ProgressWheel::showEvent(QShowEvent*) {
  m_spin.start();
}
void ProgressWheel::hideEvent(QHideEvent*) {
  m_spin.stop();
}

namespace {
// Runs the list's cell hooks around Qt's own drawing of a cell.
class ListboxCellDelegate : public QStyledItemDelegate {
 public:
  explicit ListboxCellDelegate(Listbox* list) : QStyledItemDelegate(list), m_list(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (m_list->DefaultRowHeight() > 0) s.setHeight(m_list->DefaultRowHeight());
    return s;
  }

  // Without paint hooks, Qt draws the whole cell. With either one set, the cell is drawn in two
  // passes, background then text, and each hook can replace its own pass. An item's icon or check
  // box is not drawn on this path.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!m_list->CellBackgroundPaint && !m_list->CellTextPaint) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* view = opt.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect cell = opt.rect;
    const int row = index.row();
    const int column = index.column();

    bool done = false;
    if (m_list->CellBackgroundPaint) {
      // Save and restore keep the hook's origin, clip, pen and brush from leaking into the next
      // pass or cell. The shifted origin lets the hook draw from 0, 0 wherever the cell lies.
      p->save();
      p->translate(cell.topLeft());
      p->setClipRect(0, 0, cell.width(), cell.height());
      done = m_list->CellBackgroundPaint(*p, row, column, cell.width(), cell.height());
      p->restore();
    }
    // The list's own background: the selection mark and any item brush.
    if (!done) style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, view);

    const bool selected = opt.state & QStyle::State_Selected;
    QColor textColour =
        opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text);
    done = false;
    if (m_list->CellTextPaint) {
      p->save();
      p->translate(cell.topLeft());
      p->setClipRect(0, 0, cell.width(), cell.height());
      p->setPen(textColour);
      done = m_list->CellTextPaint(*p, row, column, cell.width(), cell.height());
      // The pen must be read before restore(), which brings back the earlier one; this is how a
      // hook that returns false can still recolour the text.
      textColour = p->pen().color();
      p->restore();
    }
    if (done || opt.text.isEmpty()) return;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    p->save();
    p->setPen(textColour);
    p->setFont(opt.font);
    p->drawText(textRect, int(opt.displayAlignment),
                opt.fontMetrics.elidedText(opt.text, opt.textElideMode, textRect.width()));
    p->restore();
  }

 private:
  Listbox* m_list;
};
}  // namespace

Listbox::Listbox(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setHeaderHidden(true);
  // A view does not own its delegate; the list is passed as the delegate's parent so that it is
  // deleted with the list.
  setItemDelegate(new ListboxCellDelegate(this));
}

void Listbox::SetDefaultRowHeight(int pixels) {
  m_rowHeight = qMax(0, pixels);
  // Uniform rows cache their height; make the view ask again.
  doItemsLayout();
}

// Offers a press on a cell to CellClick first, with the point made relative to the cell: x 130 in
// a cell that starts at 100 gives 30. When the hook returns true, the tree never sees the press,
// so neither selection nor current item changes. A press on empty space goes straight to the tree.
void Listbox::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  const QModelIndex index = indexAt(pt);
  if (CellClick && index.isValid()) {
    const QRect cell = visualRect(index);
    if (CellClick(index.row(), index.column(), pt.x() - cell.x(), pt.y() - cell.y())) {
      e->accept();
      return;
    }
  }
  QTreeWidget::mousePressEvent(e);
}

void Listbox::AddRow(const QStringList& cells) {
  // Constructing the item with the list as parent appends it and gives the list ownership.
  auto* item = new QTreeWidgetItem(this, cells);
  Q_UNUSED(item);
}

QString Listbox::Cell(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(column) : QString();
}

void Listbox::SetCell(int row, int column, const QString& text) {
  // A row that does not exist is skipped, as Cell returns an empty string for one.
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
}

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent),
      m_up(new QPushButton(QStringLiteral("▲"), this)),
      m_down(new QPushButton(QStringLiteral("▼"), this)) {
  for (QPushButton* b : {m_up, m_down}) {
    b->setAutoDefault(false);
    // Without focus, a click on an arrow leaves the keyboard in the field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("font-size: 7px; padding: 0px;"));
  }
  connect(m_up, &QPushButton::clicked, this, &UpDownArrows::Up);
  connect(m_down, &QPushButton::clicked, this, &UpDownArrows::Down);
}

void UpDownArrows::resizeEvent(QResizeEvent*) {
  const int h = height() / 2;
  m_up->setGeometry(0, 0, width(), h);
  // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
  m_down->setGeometry(0, h, width(), height() - h);
}

Timer::Timer(QObject* window) : QTimer(window) {
  setSingleShot(true);
  connect(this, &QTimer::timeout, this, &Timer::Action);
}

void Timer::SetRunMode(int mode) {
  // Stopping first makes any mode change drop a pending shot, and the wait then starts again in
  // full.
  stop();
  if (mode == Off) return;
  setSingleShot(mode == Single);
  start();
}

TabPanel::TabPanel(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)) {
  m_bar->setDrawBase(false);
  m_bar->setExpanding(false);
  connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
    // Lets only the person's tab changes through. AddPage and SetValue raise m_building while they
    // move the bar themselves, so adding a page raises no Change and SetValue raises it once.
    if (!m_building && index != m_current) SetValue(index);
  });
}

void TabPanel::AddPage(const QString& caption) {
  m_building = true;
  m_bar->addTab(caption);
  auto* page = new QWidget(this);
  // The name is built from the panel's own at this moment, so the panel must be named before its
  // pages are added: "tabs" gives "tabs_page0" for the first page.
  page->setObjectName(QStringLiteral("%1_page%2").arg(objectName()).arg(m_pages.size()));
  page->setGeometry(0, TabBarHeight, width(), qMax(0, height() - TabBarHeight));
  m_pages.append(page);
  // The first page added becomes the current one, without a Change; later pages start hidden.
  if (m_current < 0) m_current = 0;
  for (int i = 0; i < m_pages.size(); ++i) m_pages[i]->setVisible(i == m_current);
  m_bar->setCurrentIndex(m_current);
  m_building = false;
}

QWidget* TabPanel::Page(int index) const {
  return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

// An index out of range is ignored without a Change, while choosing the current page again does
// raise it. Change comes last, so its receivers find the page, the bar and Value() already in
// step.
void TabPanel::SetValue(int index) {
  if (index < 0 || index >= m_pages.size()) return;
  m_current = index;
  for (int i = 0; i < m_pages.size(); ++i) m_pages[i]->setVisible(i == index);
  m_building = true;
  m_bar->setCurrentIndex(index);
  m_building = false;
  emit Change();
}

void TabPanel::resizeEvent(QResizeEvent*) {
  m_bar->setGeometry(0, 0, width(), TabBarHeight);
  for (QWidget* page : m_pages) page->setGeometry(0, TabBarHeight, width(), qMax(0, height() - TabBarHeight));
}

// With no button for the key, it returns false and leaves the event for the caller. A disabled
// button still uses up the key. The button's click handlers run to their end before this returns.
bool pressDialogButton(QKeyEvent* e, QPushButton* defaultButton, QPushButton* cancelButton) {
  QPushButton* pressed = nullptr;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) pressed = defaultButton;
  if (e->key() == Qt::Key_Escape) pressed = cancelButton;
  if (!pressed) return false;
  // A disabled button ignores the click.
  pressed->click();
  e->accept();
  return true;
}

void setRoleColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette pal = w->palette();
  // Without a colour group, setColor changes the role for the active, inactive and disabled states
  // alike.
  pal.setColor(role, colour);
  w->setPalette(pal);
}

QString textOf(const QLineEdit* field) {
  return field ? field->text() : QString();
}
void setTextOf(QLineEdit* field, const QString& text) {
  // QLineEdit::setText is not virtual, so a call through the base pointer would miss TextField's
  // version and leave the text's tail showing; the cast picks the right one.
  if (auto* own = qobject_cast<TextField*>(field))
    own->setText(text);
  else if (field)
    field->setText(text);
}
QString captionOf(const QLabel* label) {
  return label ? label->text() : QString();
}
void setCaptionOf(QLabel* label, const QString& text) {
  if (label) label->setText(text);
}
