/*
 * Drives the list box's cell hooks and checks both what they are told and what their return value
 * changes. Each test builds its own small list with makeList(); the hooks are lambdas that record
 * their arguments and return the flag of the current data row. Painting is judged by rendering the
 * list to an image and reading pixels at cell positions, clicking by sending a mouse click to the
 * viewport of a shown window.
 */
#include <QPainter>
#include <QtTest>

#include "platform/Controls.h"
#include "support/TestEnv.h"

// The list box's cell hooks: row height, background and text drawing, clicks.
class TestListboxCells : public QObject {
  Q_OBJECT

  struct Call {
    int row, column, width, height;
  };
  // x and y count from the cell's own top left corner, not from the viewport's.
  struct Click {
    int row, column, x, y;
  };

  // The size leaves room for the whole content: two columns of 120 fit in 300, and three rows of
  // 50 take 150 of the 220 in height. The tests can thus sample any cell without scrolling.
  static std::unique_ptr<Listbox> makeList() {
    auto list = std::make_unique<Listbox>();
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    for (int r = 0; r < 3; ++r) list->AddRow({QString("row %1").arg(r), QString("second %1").arg(r)});
    list->setColumnWidth(0, 120);
    list->setColumnWidth(1, 120);
    list->resize(300, 220);
    return list;
  }

  // A pixel near the right end of a cell, where no text is drawn.
  static QColor pixelInCell(Listbox& list, const QImage& img, int row, int column) {
    const QRect cell = list.visualRect(list.model()->index(row, column));
    // visualRect() answers in viewport coordinates, while the grabbed image covers the whole
    // widget with its frame, so the point has to be mapped.
    const QPoint p = list.viewport()->mapTo(&list, cell.topRight() + QPoint(-3, cell.height() / 2));
    return img.pixelColor(p);
  }

  // Looks for a single exact match, since smoothed glyph edges mix the pen colour with the fill.
  static bool hasColourIn(Listbox& list, const QImage& img, int row, int column, const QColor& c) {
    QRect cell = list.visualRect(list.model()->index(row, column));
    cell.moveTopLeft(list.viewport()->mapTo(&list, cell.topLeft()));
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (img.pixelColor(x, y) == c) return true;
    return false;
  }

 private slots:
  void rowHeight() {
    auto list = makeList();
    const int before = list->visualItemRect(list->topLevelItem(0)).height();
    list->SetDefaultRowHeight(50);
    QCOMPARE(list->DefaultRowHeight(), 50);
    for (int r = 0; r < 3; ++r) QCOMPARE(list->visualItemRect(list->topLevelItem(r)).height(), 50);
    // Zero drops the fixed height, and the rows return to the natural height measured before it
    // was set.
    list->SetDefaultRowHeight(0);
    QCOMPARE(list->visualItemRect(list->topLevelItem(0)).height(), before);
  }

  // Background first, then the text in the pen colour the text hook leaves;
  // a hook that returns true replaces the list's own drawing of that part.
  void painting_data() {
    QTest::addColumn<bool>("backgroundDone");
    QTest::addColumn<bool>("textDone");
    QTest::addColumn<bool>("selectFirst");
    QTest::newRow("plain") << false << false << false;
    QTest::newRow("selection marked over the fill") << false << false << true;
    QTest::newRow("background taken over") << true << false << true;
    QTest::newRow("text taken over") << false << true << false;
  }
  void painting() {
    QFETCH(bool, backgroundDone);
    QFETCH(bool, textDone);
    QFETCH(bool, selectFirst);
    const QColor even(0x44, 0x44, 0x44), odd(0x33, 0x33, 0x33), ink(0x00, 0xFF, 0x00);
    auto list = makeList();
    list->SetDefaultRowHeight(50);
    std::vector<Call> background, text;
    list->CellBackgroundPaint = [&](QPainter& g, int row, int column, int width, int height) {
      background.push_back({row, column, width, height});
      // The fill starts at 0, 0 because the painter's origin is the cell's corner when the hook is
      // called.
      g.fillRect(0, 0, width, height, row % 2 == 0 ? even : odd);
      return backgroundDone;
    };
    list->CellTextPaint = [&](QPainter& g, int row, int column, int width, int height) {
      text.push_back({row, column, width, height});
      g.setPen(ink);
      return textDone;
    };
    if (selectFirst) list->setCurrentItem(list->topLevelItem(0));
    const QImage img = list->grab().toImage();

    QVERIFY(!background.empty());
    // Both hooks run equally often, even when the background hook returns true: taking over the
    // background does not suppress the text step.
    QCOMPARE(background.size(), text.size());
    for (const Call& c : background) {
      const QRect cell = list->visualRect(list->model()->index(c.row, c.column));
      QCOMPARE(QSize(c.width, c.height), cell.size());
    }
    // Rows 1 and 2 are not selected in any data row, so their fill must show whatever the hooks
    // return.
    QCOMPARE(pixelInCell(*list, img, 1, 0), odd);
    QCOMPARE(pixelInCell(*list, img, 2, 1), even);
    // A selected row is marked over the fill unless the hook did it all.
    const bool fillShows = !selectFirst || backgroundDone;
    // Row 0 loses its plain fill in one case only: selected with backgroundDone false, where the
    // list paints its mark over it.
    QCOMPARE(pixelInCell(*list, img, 0, 0) == even, fillShows);
    // The text hook sets the pen but draws nothing itself, so ink appears only if the list goes on
    // to draw the text.
    QCOMPARE(hasColourIn(*list, img, 1, 0, ink), !textDone);
  }

  void clicks_data() {
    QTest::addColumn<bool>("taken");
    QTest::newRow("list goes on") << false;
    QTest::newRow("hook takes it") << true;
  }
  void clicks() {
    QFETCH(bool, taken);
    auto list = makeList();
    list->SetDefaultRowHeight(50);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    std::vector<Click> calls;
    list->CellClick = [&](int row, int column, int x, int y) {
      calls.push_back({row, column, x, y});
      return taken;
    };
    const QRect cell = list->visualRect(list->model()->index(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(7, 9));
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].row, 1);
    QCOMPARE(calls[0].column, 1);
    QCOMPARE(calls[0].x, 7);
    QCOMPARE(calls[0].y, 9);
    // Returning true also keeps the list from making the clicked row current; with false, row 1
    // becomes the current item.
    QCOMPARE(list->currentItem() == list->topLevelItem(1), !taken);
  }
};

TESSIVO_TEST_MAIN(TestListboxCells, QApplication)
#include "tst_listbox_cells.moc"
