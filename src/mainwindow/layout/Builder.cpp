// The one builder: walks a building step's table, creating, registering,
// texting and designing each control, and connecting its handlers last so
// that building never runs a handler.
#include <QFont>
#include <QPalette>
#include <QTabBar>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"

// Turns rows of control designs into live widgets and timers, and keeps each row so that positions
// can be worked out again later. buildStep takes the rows in order and records the control under
// its name and the row beside it; parents are looked up by name, so a parent's row must come
// before its children's. applyLocks and runOpenPass then work from those records alone. The open
// pass belongs after the last building step, since it covers only what is built by then.
std::function<void(int, const QString&)> W_Main::beforeBuildingControl;

namespace {
// The size the rows' rectangles are written for; it also stands in for the real size while there
// is no central widget.
constexpr QSize kDesignSize(1024, 768);

Qt::Alignment alignmentOf(int a) {
  switch (a) {
    case 1:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case 3:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Starts from the palette the widget already has, so only the roles named here change; a row
// without colours keeps the inherited palette.
void setColours(QWidget* w, QPalette::ColorRole textRole, QPalette::ColorRole backRole,
                const ControlDesign& d) {
  if (!d.textColor && !d.backColor) return;
  QPalette pal = w->palette();
  if (d.textColor) {
    pal.setColor(textRole, *d.textColor);
    pal.setColor(QPalette::ButtonText, *d.textColor);
  }
  if (d.backColor) {
    pal.setColor(backRole, *d.backColor);
    // Labels and canvases pass Window and need Qt to fill their background; fields, lists and
    // buttons pass Base or Button and go without the fill.
    w->setAutoFillBackground(backRole == QPalette::Window);
  }
  w->setPalette(pal);
}

QString runTimeText(const ControlDesign& d) {
  return d.textKey.isEmpty() ? d.text : Strings::text(d.textKey);
}

void applyDesign(QObject* obj, const ControlDesign& d) {
  // Timers are no widgets, so they are dealt with before the cast below gives up on them. A period
  // of 0 leaves the timer's own.
  if (auto* t = qobject_cast<Timer*>(obj)) {
    if (d.period > 0) t->SetPeriod(d.period);
    t->SetRunMode(d.runMode);
    return;
  }
  auto* w = qobject_cast<QWidget*>(obj);
  if (!w) return;

  // Only hiding is explicit: a child that was never hidden appears along with its parent.
  if (!d.visible) w->hide();
  w->setEnabled(d.enabled);
  const QString tip = d.tooltipKey.isEmpty() ? d.tooltip : Strings::text(d.tooltipKey);
  if (!tip.isEmpty()) w->setToolTip(tip);
  if (d.font) {
    QFont f = w->font();
    if (!d.font->family.isEmpty() && d.font->family != QLatin1String("System")) f.setFamily(d.font->family);
    if (d.font->size > 0) f.setPointSizeF(d.font->size);
    f.setBold(d.font->bold);
    f.setItalic(d.font->italic);
    f.setUnderline(d.font->underline);
    w->setFont(f);
  }
  // This stops mouse focus as well as Tab, and runOpenPass then leaves the control out of the tab
  // chain.
  if (!d.tabStop) w->setFocusPolicy(Qt::NoFocus);

  // The first cast that succeeds decides, so a class derived from one listed here would have to be
  // tested before it.
  if (auto* l = qobject_cast<Label*>(w)) {
    l->setText(runTimeText(d));
    l->setAlignment(alignmentOf(d.alignment));
    l->setWordWrap(d.multiline);
    setColours(l, QPalette::WindowText, QPalette::Window, d);
  } else if (auto* f = qobject_cast<TextField*>(w)) {
    f->setText(runTimeText(d));
    f->setPlaceholderText(d.hint);
    if (d.password) f->setEchoMode(QLineEdit::Password);
    f->setReadOnly(d.readOnly);
    if (d.maxLength > 0) f->setMaxLength(d.maxLength);
    // Unlike a label, a field with alignment 0 keeps the alignment it was created with.
    if (d.alignment) f->setAlignment(alignmentOf(d.alignment));
    setColours(f, QPalette::Text, QPalette::Base, d);
  } else if (auto* a = qobject_cast<TextArea*>(w)) {
    a->SetText(runTimeText(d));
    a->setReadOnly(d.readOnly);
    a->setPlaceholderText(d.hint);
    setColours(a, QPalette::Text, QPalette::Base, d);
  } else if (auto* b = qobject_cast<PushButton*>(w)) {
    b->setText(runTimeText(d));
    setColours(b, QPalette::ButtonText, QPalette::Button, d);
  } else if (auto* c = qobject_cast<CheckBox*>(w)) {
    c->setText(runTimeText(d));
    if (d.value) c->setChecked(*d.value != 0);
    setColours(c, QPalette::WindowText, QPalette::Window, d);
  } else if (auto* p = qobject_cast<PopupMenu*>(w)) {
    p->AddRows(d.rows);
    if (d.selectedRow) p->SetSelectedRowIndex(*d.selectedRow);
  } else if (auto* r = qobject_cast<Rectangle*>(w)) {
    if (d.backColor) r->FillColor = *d.backColor;
    if (d.borderColor) r->BorderColor = *d.borderColor;
    if (d.borderWidth) r->BorderThickness = *d.borderWidth;
    if (d.cornerWidth) r->CornerWidth = *d.cornerWidth;
  } else if (auto* pb = qobject_cast<ProgressBar*>(w)) {
    // The limits go in before the value, because Qt checks a value against the range in force at
    // that moment; the slider below follows the same order.
    if (d.minimum) pb->setMinimum(*d.minimum);
    if (d.maximum) pb->setMaximum(*d.maximum);
    if (d.value) pb->setValue(*d.value);
  } else if (auto* s = qobject_cast<Slider*>(w)) {
    if (d.minimum) s->setMinimum(*d.minimum);
    if (d.maximum) s->setMaximum(*d.maximum);
    if (d.value) s->setValue(*d.value);
  } else if (auto* tp = qobject_cast<TabPanel*>(w)) {
    // Rows name pages by index, so the pages must exist before any child row is built: three
    // captions give pages 0 to 2.
    for (const QString& caption : d.rows) tp->AddPage(caption);
    if (d.value) tp->SetValue(*d.value);
  } else if (auto* lb = qobject_cast<Listbox*>(w)) {
    // A tab character separates the columns: "a\tb" becomes one row with two cells.
    for (const QString& row : d.rows) lb->AddRow(row.split(QLatin1Char('\t')));
    setColours(lb, QPalette::Text, QPalette::Base, d);
  } else if (qobject_cast<Canvas*>(w)) {
    setColours(w, QPalette::WindowText, QPalette::Window, d);
  } else {
    setColours(w, QPalette::WindowText, QPalette::Window, d);
  }
}
// Widgets take their parent widget; timers and connections take the window.
template <class Cls>
QObject* makeControl(QWidget* parent, QObject* window) {
  if constexpr (std::is_base_of_v<QWidget, Cls>)
    return new Cls(parent);
  else
    return new Cls(window);
}
}  // namespace

QObject* W_Main::createControl(const QString& name, QWidget* parent) {
  using Factory = QObject* (*)(QWidget*, QObject*);
  // Filled once, on the first call, with one entry for each control in the TESSIVO_MAIN_CONTROLS
  // list; an unlisted name yields a null factory and throws.
  static const QHash<QString, Factory> factories = [] {
    QHash<QString, Factory> f;
#define TESSIVO_FACTORY(n, Name, Cls, Group) f.insert(QStringLiteral(#Name), &makeControl<Cls>);
    TESSIVO_MAIN_CONTROLS(TESSIVO_FACTORY)
#undef TESSIVO_FACTORY
    return f;
  }();
  const Factory make = factories.value(name);
  if (!make) throw std::runtime_error("no control of the main window is named " + name.toStdString());
  return make(parent, this);
}

void W_Main::_AddControl(const QString& name, QObject* control) {
  control->setObjectName(name);
  m_controls.insert(name, control);
  m_controlOrder.append(control);
#define TESSIVO_ASSIGN(n, Name, Cls, Group) \
  if (name == QLatin1String(#Name)) Name = qobject_cast<Cls*>(control);
  // Expands to one name test per listed control, setting the window's member of the same name;
  // handlers use those members directly.
  TESSIVO_MAIN_CONTROLS(TESSIVO_ASSIGN)
#undef TESSIVO_ASSIGN
}

// Null for an unknown name. Don't keep the pointer across buildStep, which appends to m_designs
// and may move the rows.
const ControlDesign* W_Main::DesignOf(const QString& name) const {
  const auto it = m_designIndex.find(name);
  return it == m_designIndex.end() ? nullptr : &m_designs[size_t(*it)];
}

QWidget* W_Main::parentWidgetFor(const ControlDesign& d) const {
  if (d.parent.isEmpty()) return m_central;
  QObject* p = _ControlByName(d.parent);
  if (!p) throw std::runtime_error(("parent " + d.parent + " of " + d.name + " is not built").toStdString());
  if (auto* tabs = qobject_cast<TabPanel*>(p)) {
    QWidget* page = tabs->Page(d.page);
    if (!page)
      throw std::runtime_error(("no page " + QString::number(d.page) + " for " + d.name).toStdString());
    return page;
  }
  return qobject_cast<QWidget*>(p);
}

// Works in window coordinates, going up through the parents first. With the window 200 wider than
// the design, TabPanel1 and Rectangle_S, locked on all sides, each gain 200 at the right;
// Label_ImagesFound, locked right only, then moves from x 583 to 783, while Canvas_LargePreview,
// locked left and right, widens from 543 to 743.
QRect W_Main::windowRectOf(const ControlDesign& d, const QSize& size) const {
  // Locked edges follow the parent's edges, not the window's: a group that
  // moves takes its children along.
  QRect parentDesign(QPoint(0, 0), kDesignSize);
  QRect parentNow(QPoint(0, 0), size);
  if (const ControlDesign* pd = d.parent.isEmpty() ? nullptr : DesignOf(d.parent); pd && !pd->rect.isNull()) {
    parentDesign = pd->rect;
    parentNow = windowRectOf(*pd, size);
  }
  const int dl = parentNow.left() - parentDesign.left();
  const int dr = parentNow.right() - parentDesign.right();
  const int dt = parentNow.top() - parentDesign.top();
  const int db = parentNow.bottom() - parentDesign.bottom();
  QRect r = d.rect;
  if ((d.locks & LockLeft) && (d.locks & LockRight)) {
    r.setLeft(r.left() + dl);
    r.setRight(r.right() + dr);
  } else {
    // With neither side locked, the control follows the left edge, just as with LockLeft alone.
    r.translate((d.locks & LockRight) ? dr : dl, 0);
  }
  if ((d.locks & LockTop) && (d.locks & LockBottom)) {
    r.setTop(r.top() + dt);
    r.setBottom(r.bottom() + db);
  } else {
    r.translate(0, (d.locks & LockBottom) ? db : dt);
  }
  return r;
}

// The window position of the widget a child lies in; subtracting it turns a window rectangle into
// the parent-relative one setGeometry wants.
QPoint W_Main::originOf(const QString& parent, int page, const QSize& size) const {
  if (parent.isEmpty()) return {0, 0};
  const ControlDesign* pd = DesignOf(parent);
  if (!pd) return {0, 0};
  const QPoint p = windowRectOf(*pd, size).topLeft();
  // A page starts below the tab bar, so its children are measured from there and not from the
  // panel's top.
  if (qobject_cast<TabPanel*>(_ControlByName(parent)) && page >= 0)
    return p + QPoint(0, TabPanel::TabBarHeight);
  return p;
}

// Computes from the design rectangles, never from current positions, so repeated resizing adds up
// no drift. Controls without a rectangle are left alone.
void W_Main::applyLocks() {
  const QSize size = m_central ? m_central->size() : kDesignSize;
  for (const ControlDesign& d : m_designs) {
    auto* w = qobject_cast<QWidget*>(_ControlByName(d.name));
    if (!w || d.rect.isNull()) continue;
    const QRect r = windowRectOf(d, size);
    w->setGeometry(r.translated(-originOf(d.parent, d.page, size)));
  }
}

void W_Main::buildStep(const DesignTable& table) {
  for (const ControlDesign& d : table) {
    // The number is 1-based and runs on across the building steps.
    if (beforeBuildingControl) beforeBuildingControl(int(m_controlOrder.size()) + 1, d.name);
    // 1. create, 2. register
    QObject* control = createControl(d.name, parentWidgetFor(d));
    _AddControl(d.name, control);
    // Taken before the row is appended, so the index is the place the row is about to get.
    m_designIndex.insert(d.name, int(m_designs.size()));
    m_designs.push_back(d);
    // 3. texts and 4. design, found again through the registry
    QObject* found = _ControlByName(d.name);
    applyDesign(found, d);
    if (auto* w = qobject_cast<QWidget*>(found); w && !d.rect.isNull()) {
      const QSize size = m_central ? m_central->size() : kDesignSize;
      w->setGeometry(windowRectOf(d, size).translated(-originOf(d.parent, d.page, size)));
    }
    // Comes after the general design so that it can override it, as takeNoFocus does with the
    // focus policy.
    if (d.apply) d.apply(found, *this);
    // 5. handlers last: nothing above may run one
    if (d.bind) d.bind(*this);
  }
}

void W_Main::runOpenPass() {
  // Tab order: inside each container (the window, a page, a group) by tab
  // index, and a container's members at the container's own place.
  QList<QWidget*> chain;
  std::function<void(QWidget*)> walk = [&](QWidget* container) {
    QList<QWidget*> members;
    for (QObject* o : m_controlOrder)
      if (auto* w = qobject_cast<QWidget*>(o); w && w->parentWidget() == container) members.append(w);
    // Stable, so equal tab indexes keep building order; rows without an index count as -1 and come
    // first.
    std::stable_sort(members.begin(), members.end(), [this](QWidget* a, QWidget* b) {
      const ControlDesign* da = DesignOf(a->objectName());
      const ControlDesign* db = DesignOf(b->objectName());
      return (da ? da->tabIndex : -1) < (db ? db->tabIndex : -1);
    });
    for (QWidget* w : members) {
      // A container that takes no focus is left out itself, but its children are still walked
      // below.
      if (w->focusPolicy() != Qt::NoFocus) chain.append(w);
      if (auto* tabs = qobject_cast<TabPanel*>(w)) {
        // Pages are made by the panel and not from rows, so they are visited by index instead of
        // being found among the members.
        for (int page = 0; page < tabs->PageCount(); ++page) walk(tabs->Page(page));
      } else {
        walk(w);
      }
    }
  };
  walk(m_central);
  // Links neighbours from front to back, as setTabOrder requires: 1 to 2, then 2 to 3.
  for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);

  // Every row is built and bound by now, so an Open handler may use controls from later rows;
  // changes it makes also reach the connected handlers, as setText does through textChanged.
  for (const ControlDesign& d : m_designs)
    if (d.open) d.open(*this);
}
