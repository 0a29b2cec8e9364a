// The day of the exchange rates in the pricing group and the price of the
// configured print: shown whole in the program's font, without touching what
// stands around them.
#include <QApplication>
#include <QStyle>
#include <QtTest>

#include "mainwindow/W_Main.h"
#include "support/TestEnv.h"

namespace {
// Where a widget's text or body is drawn, in its parent's coordinates.
QRect inkOf(QWidget* w, const QFont& font) {
  auto* label = qobject_cast<QLabel*>(w);
  if (!label) return w->geometry();
  const QFontMetrics fm(font);
  const QSize size(fm.horizontalAdvance(label->text()), fm.height());
  const QRect inside = label->contentsRect().translated(label->pos());
  return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, inside);
}
}  // namespace

class TestLabelFit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    W_Main& w = W_Main::instance();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
  }

  void labelShowsWhole_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("currency");
    QTest::newRow("design text") << "Label_upDate"
                                 << "Last update 2019-10-25"
                                 << "-";
    QTest::newRow("this year") << "Label_upDate"
                               << "Last update 2026-12-17"
                               << "EUR";
    QTest::newRow("widest digits") << "Label_upDate"
                                   << "Last update 2000-00-00"
                                   << "GBP";
    QTest::newRow("short date") << "Label_upDate"
                                << "Last update 2026-1-5"
                                << "USD";
    QTest::newRow("price with VAT") << "Label_calculatedPrice"
                                    << "EUR 46.71 + 21% VAT = EUR 56.52"
                                    << "EUR";
    QTest::newRow("large price, odd rate") << "Label_calculatedPrice"
                                           << "GBP 98888.88 + 21.5% VAT = GBP 120149.99"
                                           << "GBP";
  }
  void labelShowsWhole() {
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, currency);
    W_Main& w = W_Main::instance();
    Label* l = w.findChild<Label*>(label);
    QVERIFY(l);
    const QRect before = l->geometry();
    const qreal pointSize = l->font().pointSizeF();
    w.Label_currency->setText(currency);
    l->setText(text);

    // The label keeps its place, size and font...
    QCOMPARE(l->geometry(), before);
    QCOMPARE(l->font().pointSizeF(), pointSize);
    // ...and draws the whole text inside itself.
    const QFont shown = l->shownFont();
    QCOMPARE(shown.pointSizeF(), pointSize);
    QVERIFY2(QFontMetrics(shown).horizontalAdvance(text) <= l->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px in %2 px")
                            .arg(QFontMetrics(shown).horizontalAdvance(text))
                            .arg(l->contentsRect().width())));
    QVERIFY(shown == l->font() || shown.stretch() >= 80);

    // Nothing it draws lands on what its neighbours draw.
    const QRect ink = inkOf(l, shown);
    for (QObject* o : l->parentWidget()->children()) {
      auto* other = qobject_cast<QWidget*>(o);
      if (!other || other == l || !other->isVisibleTo(l->parentWidget())) continue;
      const QRect theirs = inkOf(other, other->font());
      QVERIFY2(!ink.intersects(theirs), qPrintable(other->objectName() + QStringLiteral(" at %1,%2 %3x%4")
                                                                             .arg(theirs.x())
                                                                             .arg(theirs.y())
                                                                             .arg(theirs.width())
                                                                             .arg(theirs.height())));
    }

    // What is drawn is the narrowed font's picture of the text, not a cut one.
    QImage drawn(l->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    l->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    int rightmostInk = -1;
    for (int x = 0; x < drawn.width(); ++x)
      for (int y = 0; y < drawn.height(); ++y)
        if (qAlpha(drawn.pixel(x, y)) > 0) rightmostInk = qMax(rightmostInk, x);
    QVERIFY(rightmostInk >= 0);
    QVERIFY2(rightmostInk <= l->contentsRect().right(), qPrintable(QString::number(rightmostInk)));
    QVERIFY2(rightmostInk >= QFontMetrics(shown).horizontalAdvance(text) - 4,
             qPrintable(QString::number(rightmostInk)));
  }

  // A text that fits is drawn as any label draws it.
  void fittingTextKeepsItsLetters() {
    Label* l = W_Main::instance().Label_upDate;
    l->setText(QStringLiteral("-"));
    QCOMPARE(l->shownFont(), l->font());
  }
};

TESSIVO_TEST_MAIN(TestLabelFit, QApplication)
#include "tst_label_fit.moc"
