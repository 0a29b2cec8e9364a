#pragma once
// Checks shared by the layout tests of building steps 4 and 5: a control's
// place and state as the window shows them, read back from the widgets.
#include <QApplication>
#include <QtTest>

#include "mainwindow/W_Main.h"

namespace layoutcheck {

// Where a control lies, in window coordinates (the window's content area).
inline QRect windowRect(W_Main& w, const QWidget* c) {
  return QRect(c->mapTo(w.centralWidget(), QPoint(0, 0)), c->size());
}

// Caption, label text or field value, whatever the kind of control.
inline QString textOf(const QObject* o) {
  if (auto* l = qobject_cast<const QLabel*>(o)) return l->text();
  if (auto* f = qobject_cast<const QLineEdit*>(o)) return f->text();
  if (auto* a = qobject_cast<const QPlainTextEdit*>(o)) return a->toPlainText();
  if (auto* b = qobject_cast<const QAbstractButton*>(o)) return b->text();
  return {};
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

// Grows or shrinks the window's content by dw x dh and waits until it has.
inline void resizeContentBy(W_Main& w, int dw, int dh) {
  const QSize target = w.centralWidget()->size() + QSize(dw, dh);
  w.resize(w.size() + QSize(dw, dh));
  QTRY_COMPARE(w.centralWidget()->size(), target);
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

}  // namespace layoutcheck
