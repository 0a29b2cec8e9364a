#pragma once
// Checks shared by the layout tests of the building steps: a control's place
// and state as the window shows them, read back from the widgets, and the
// window handling (size, page, focus, keys) those checks need.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMetaType>
#include <QtTest>
#include <vector>

#include "mainwindow/W_Main.h"

namespace layoutcheck {

// One control of a building step's table, as the built and opened window
// shows it: the one row format of the layout tests. Each test checks the
// fields its step is about.
struct Row {
  const char* name = "";
  const char* cls = "";
  const char* parent = "";  // the parent widget's objectName
  int page = -1;            // the page of TabPanel1 it lies on, -1 for none
  QRect rect;               // window coordinates at 1024 x 768; null for what is not drawn
  QRect grown;              // with the window 100 x 50 larger; null where it keeps its place and size
  bool visible = true;
  bool enabled = true;
  bool takesFocus = false;  // the Tab key stops on it
  QString text;             // what it shows; a pop-up's rows or a list's headings joined by "|"
  QVariant value = {};      // what valueOf() gives; invalid where not checked
};
using Rows = std::vector<Row>;

}  // namespace layoutcheck

Q_DECLARE_METATYPE(layoutcheck::Row)

namespace layoutcheck {

// One data row per control of the table, tagged with its name; a test
// function reads it with QFETCH(Row, row).
inline void addRows(const Rows& rows) {
  QTest::addColumn<Row>("row");
  for (const Row& r : rows) QTest::newRow(r.name) << r;
}

// The names of the table's controls, in its order.
inline QStringList namesOf(const Rows& rows) {
  QStringList names;
  for (const Row& r : rows) names << QString::fromLatin1(r.name);
  return names;
}

// Where the control lies once the window has grown by 100 x 50.
inline QRect grownRect(const Row& r) {
  return r.grown.isNull() ? r.rect : r.grown;
}

// The main window's control of that name, if it is a widget.
inline QWidget* widget(const QString& name) {
  return qobject_cast<QWidget*>(W_Main::instance()._ControlByName(name));
}

// The control a data row is named after (its tag).
inline QWidget* rowWidget() {
  return widget(QString::fromLatin1(QTest::currentDataTag()));
}

// Where a control lies, in window coordinates (the window's content area).
inline QRect windowRect(W_Main& w, const QWidget* c) {
  return QRect(c->mapTo(w.centralWidget(), QPoint(0, 0)), c->size());
}
inline QRect windowRect(const QWidget* c) {
  return windowRect(W_Main::instance(), c);
}

// The page of TabPanel1 a control lies on, -1 for none.
inline int pageOf(const QWidget* c) {
  TabPanel* tabs = W_Main::instance().TabPanel1;
  for (int i = 0; i < tabs->PageCount(); ++i)
    if (tabs->Page(i)->isAncestorOf(c)) return i;
  return -1;
}

// Caption, label text or field value, whatever the kind of control.
inline QString textOf(const QObject* o) {
  if (auto* l = qobject_cast<const QLabel*>(o)) return l->text();
  if (auto* f = qobject_cast<const QLineEdit*>(o)) return f->text();
  if (auto* a = qobject_cast<const QPlainTextEdit*>(o)) return a->toPlainText();
  if (auto* b = qobject_cast<const QAbstractButton*>(o)) return b->text();
  return {};
}

// What the control shows: its text, or a pop-up's rows or a list's headings joined by "|".
inline QString shownText(const QWidget* w) {
  if (auto* p = qobject_cast<const PopupMenu*>(w)) {
    QStringList rows;
    for (int i = 0; i < p->RowCount(); ++i) rows << p->RowText(i);
    return rows.join('|');
  }
  if (auto* list = qobject_cast<const Listbox*>(w)) {
    QStringList headings;
    for (int i = 0; i < list->columnCount(); ++i) headings << list->headerItem()->text(i);
    return headings.join('|');
  }
  return textOf(w);
}

// A pop-up's selected row, a check box's value or a list's row count; invalid for other kinds.
inline QVariant valueOf(const QWidget* w) {
  if (auto* p = qobject_cast<const PopupMenu*>(w)) return p->SelectedRowIndex();
  if (auto* c = qobject_cast<const CheckBox*>(w)) return int(c->Value());
  if (auto* list = qobject_cast<const Listbox*>(w)) return list->RowCount();
  return {};
}

// A control as its design row has it: registered under its name, of its
// class, on its page and place, shown or hidden, enabled, taking the Tab key
// or not, showing its text. The parent and the value are the caller's.
inline void checkDesigned(const QWidget* c, const QString& name, const QString& cls, int page,
                          const QRect& rect, bool visible, bool enabled, bool takesFocus,
                          const QString& text) {
  QVERIFY2(c, qPrintable(name + " is not registered"));
  QCOMPARE(QString::fromLatin1(c->metaObject()->className()), cls);
  QCOMPARE(c->objectName(), name);
  QCOMPARE(pageOf(c), page);
  QCOMPARE(windowRect(c), rect);
  QCOMPARE(!c->isHidden(), visible);
  QCOMPARE(c->isEnabled(), enabled);
  QCOMPARE(bool(c->focusPolicy() & Qt::TabFocus), takesFocus);
  QCOMPARE(shownText(c), text);
}

inline void checkDesigned(const QWidget* c, const Row& r) {
  checkDesigned(c, QString::fromLatin1(r.name), QString::fromLatin1(r.cls), r.page, r.rect, r.visible,
                r.enabled, r.takesFocus, r.text);
}

// A label never reads its text as markup; no button of the window answers
// Return or Escape.
inline void checkPlainTextAndNoDefault(const QWidget* c) {
  if (auto* l = qobject_cast<const QLabel*>(c)) QCOMPARE(l->textFormat(), Qt::PlainText);
  if (auto* b = qobject_cast<const QPushButton*>(c)) {
    QVERIFY(!b->isDefault());
    QVERIFY(!b->autoDefault());
  }
}

// The current data row of addRows against its control: as checkDesigned sees
// it, under its parent, holding its value (none for kinds without one), and
// never reading its text as markup nor answering Return or Escape.
inline void checkDesignedRow() {
  QFETCH(Row, row);
  QWidget* c = widget(QString::fromLatin1(row.name));
  checkDesigned(c, row);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(c->parentWidget()->objectName(), QString(row.parent));
  QCOMPARE(valueOf(c), row.value);
  checkPlainTextAndNoDefault(c);
}

// Shows the window and waits until it is on screen at its design size.
inline void showAtDesignSize(W_Main& w) {
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.centralWidget()->size(), QSize(1024, 768));
}

// The control's own enabled state, apart from its parents'.
inline bool ownEnabled(const QWidget* c) {
  return !c->testAttribute(Qt::WA_ForceDisabled);
}

// The colour a control's text is drawn in, and its background where it has one.
inline QColor textColour(const QWidget* c) {
  if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c))
    return c->palette().color(QPalette::Text);
  return c->palette().color(QPalette::WindowText);
}
inline QColor backColour(const QWidget* c) {
  if (auto* r = qobject_cast<const Rectangle*>(c)) return r->FillColor;
  if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c))
    return c->palette().color(QPalette::Base);
  return {};
}

// The font size a control shows; 0 means the platform's default, left unset.
inline void checkPointSize(const QWidget* c, double pointSize) {
  if (pointSize > 0) {
    QCOMPARE(c->font().pointSizeF(), pointSize);
  } else {
    QVERIFY(!c->testAttribute(Qt::WA_SetFont));
    QCOMPARE(c->font().pointSizeF(), QApplication::font(c).pointSizeF());
  }
}

// The dark field style, which replaces the white design colours in every state.
inline void checkDarkField(const QLineEdit* f) {
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    QCOMPARE(f->palette().color(group, QPalette::Base), QColor(0x333333));
    QCOMPARE(f->palette().color(group, QPalette::Text), QColor(0xFFFFFF));
  }
}

// Whether one signal of the control is bound to the window: a binding shows by
// being removable, and the control's design then binds it again.
inline void checkBoundToWindow(W_Main& w, const QObject* c, const QByteArray& signal, bool connected) {
  QVERIFY(c);
  const int index = c->metaObject()->indexOfSignal(signal.constData());
  QVERIFY2(index >= 0, signal.constData());
  QCOMPARE(QObject::disconnect(c, c->metaObject()->method(index), &w, QMetaMethod()), connected);
  if (connected) w.DesignOf(c->objectName())->bind(w);
}

// Grows or shrinks the window's content by dw x dh and waits until it has.
inline void resizeContentBy(W_Main& w, int dw, int dh) {
  const QSize target = w.centralWidget()->size() + QSize(dw, dh);
  w.resize(w.size() + QSize(dw, dh));
  QTRY_COMPARE(w.centralWidget()->size(), target);
}

// Sizes the window's content to size and waits until it is.
inline void setCentralSize(W_Main& w, const QSize& size) {
  w.resize(w.size() + (size - w.centralWidget()->size()));
  QTRY_COMPARE(w.centralWidget()->size(), size);
}

// A control of the Preferences page that keeps its place: at rect with the
// window grown by 100 x 50 while the page's backdrop grows, and at rect again
// once the window is back at its design size.
inline void checkInPlaceWhenGrown(W_Main& w, const QWidget* c, const QRect& rect) {
  setCentralSize(w, QSize(1124, 818));
  QCOMPARE(windowRect(c), rect);
  QCOMPARE(windowRect(w.Rectangle_P), QRect(0, 30, 1123, 788));
  setCentralSize(w, QSize(1024, 768));
  QCOMPARE(windowRect(c), rect);
}

// Shows a page of TabPanel1 without what a page change does.
inline void showPage(W_Main& w, int page) {
  const QSignalBlocker quiet(w.TabPanel1);
  w.TabPanel1->SetValue(page);
}

// Makes the window the active one; false when it does not become so.
inline bool activate(W_Main& w) {
  w.activateWindow();
  return QTest::qWaitForWindowActive(&w);
}

// Names of the given controls in the order keyboard focus visits them.
inline QStringList focusOrder(W_Main& w, const QStringList& names) {
  QStringList seen;
  QWidget* start = w.centralWidget();
  QWidget* c = start->nextInFocusChain();
  for (int guard = 0; c && c != start && guard < 100000; ++guard, c = c->nextInFocusChain())
    if (names.contains(c->objectName()) && !seen.contains(c->objectName())) seen << c->objectName();
  return seen;
}

// The widgets the Tab key visits from start until it comes back (at most limit presses).
inline QList<QWidget*> tabWalk(W_Main& w, QWidget* start, int limit = 400) {
  start->setFocus(Qt::TabFocusReason);
  QList<QWidget*> seen;
  for (int i = 0; i < limit; ++i) {
    seen << QApplication::focusWidget();
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    if (QApplication::focusWidget() == start) break;
  }
  return seen;
}

// Records which keys reached a control.
class KeyRecorder : public QObject {
 public:
  QList<int> keys;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
    return false;
  }
};

// Gives the control the keyboard focus; false when it does not take it.
inline bool focusOn(QWidget* target) {
  target->setFocus(Qt::TabFocusReason);
  return QTest::qWaitFor([target] { return QApplication::focusWidget() == target; });
}

// Escape, Return and Enter pressed on the window reach the focused control,
// and no button of the window takes them.
inline void checkKeysPressNoButton(W_Main& w, QWidget* target) {
  QObject guard;
  int clicks = 0;
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
    QObject::connect(b, &QAbstractButton::clicked, &guard, [&clicks] { ++clicks; });
  KeyRecorder seen;
  target->installEventFilter(&seen);
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(w.windowHandle(), key);
  target->removeEventFilter(&seen);
  QCOMPARE(clicks, 0);
  QCOMPARE(seen.keys, (QList<int>{Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}));
}

// The building order: the names follow one another, in this order.
inline void checkConsecutive(W_Main& w, const QStringList& names) {
  const QList<QObject*>& built = w.Controls();
  QObject* first = w._ControlByName(names.first());
  QVERIFY2(first, qPrintable(names.first()));
  const qsizetype start = built.indexOf(first);
  QVERIFY(start >= 0);
  QVERIFY(start + names.size() <= built.size());
  for (qsizetype i = 0; i < names.size(); ++i) QCOMPARE(built.at(start + i)->objectName(), names.at(i));
}

// The current data row of addRows against the control it names: class,
// parent, page, place, shown, own enabled state, Tab stop and text (textOf).
inline void checkTableRow(W_Main& w) {
  QFETCH(Row, row);
  const QString name = QString::fromLatin1(row.name);
  auto* c = qobject_cast<QWidget*>(w._ControlByName(name));
  QVERIFY(c);
  QCOMPARE(c->objectName(), name);
  QCOMPARE(QString(c->metaObject()->className()), QString(row.cls));
  QCOMPARE(c->parentWidget()->objectName(), QString(row.parent));
  QVERIFY(w.TabPanel1->Page(row.page)->isAncestorOf(c));
  QCOMPARE(windowRect(w, c), row.rect);
  QCOMPARE(!c->isHidden(), row.visible);
  QCOMPARE(ownEnabled(c), row.enabled);
  QCOMPARE(bool(c->focusPolicy() & Qt::TabFocus), row.takesFocus);
  QCOMPARE(textOf(c), row.text);
}

// Grows the window by 100 x 50: every control of the table lies at its grown
// place (or keeps its own); shrunk back, each is where it started.
inline void checkResizing(W_Main& w, const Rows& rows) {
  resizeContentBy(w, 100, 50);
  if (QTest::currentTestFailed()) return;
  for (const Row& r : rows) {
    auto* c = qobject_cast<QWidget*>(w._ControlByName(r.name));
    QVERIFY(c);
    QVERIFY2(windowRect(w, c) == grownRect(r), r.name);
  }
  resizeContentBy(w, -100, -50);
  if (QTest::currentTestFailed()) return;
  for (const Row& r : rows)
    QVERIFY2(windowRect(w, qobject_cast<QWidget*>(w._ControlByName(r.name))) == r.rect, r.name);
}

}  // namespace layoutcheck
