/*
 * Checks how the selection and the Change signal answer calls from code, the removal of rows and
 * key presses. Each case builds its own PopupMenu, so no case leans on another, and counts Change
 * with a QSignalSpy. A spy counts only what is raised after it is made, so its place among the
 * set-up lines decides which signals the case sees. An index of -1 stands for no selection.
 */
#include <QSignalSpy>
#include <QTest>

#include "platform/PopupMenu.h"
#include "support/TestEnv.h"

// The pop-up menu keeps the program's rules, not QComboBox's defaults.
class TestPopupMenu : public QObject {
  Q_OBJECT
 private slots:
  void appendingSelectsNothing();
  void selectingFromCodeRaisesChangeOnce();
  void clearingRaisesNoChange();
  void removingTheSelectedRowLeavesNoneSelected();
  void rowsCarryTags();
  void userChoiceRaisesChange();
};

void TestPopupMenu::appendingSelectsNothing() {
  PopupMenu p;
  QSignalSpy change(&p, &PopupMenu::Change);
  p.AddRow("All");
  p.AddRows({"One", "Two"});
  p.InsertRow(0, "First");
  QCOMPARE(p.RowCount(), 4);
  QCOMPARE(p.SelectedRowIndex(), -1);
  QCOMPARE(p.SelectedRowText(), QString());
  QCOMPARE(change.count(), 0);
}

void TestPopupMenu::selectingFromCodeRaisesChangeOnce() {
  PopupMenu p;
  p.AddRows({"a", "b", "c"});
  QSignalSpy change(&p, &PopupMenu::Change);
  p.SetSelectedRowIndex(1);
  QCOMPARE(change.count(), 1);
  QCOMPARE(p.SelectedRowText(), QString("b"));
  p.SetSelectedRowIndex(1);  // the same row again
  QCOMPARE(change.count(), 1);
  p.SetSelectedRowIndex(-1);
  QCOMPARE(change.count(), 2);
  QCOMPARE(p.SelectedRowIndex(), -1);
  // Index 7 lies past the last row, 2, and counts as -1; that is already the selection, so the
  // count stays at 2.
  p.SetSelectedRowIndex(7);  // no such row: none
  QCOMPARE(p.SelectedRowIndex(), -1);
  QCOMPARE(change.count(), 2);
  QVERIFY(p.SelectRowWithText("c"));
  QCOMPARE(p.SelectedRowIndex(), 2);
  QVERIFY(!p.SelectRowWithText("zzz"));
  QCOMPARE(p.SelectedRowIndex(), 2);
  // The third Change comes from choosing "c"; the failed search for "zzz" adds none.
  QCOMPARE(change.count(), 3);
}

void TestPopupMenu::clearingRaisesNoChange() {
  PopupMenu p;
  p.AddRows({"a", "b"});
  p.SetSelectedRowIndex(0);
  // Made after row 0 is selected, so that selection's own Change is not counted.
  QSignalSpy change(&p, &PopupMenu::Change);
  p.RemoveAllRows();
  QCOMPARE(change.count(), 0);
  QCOMPARE(p.SelectedRowIndex(), -1);
  // Rows added afterwards still select nothing, and row 0 raises Change.
  p.AddRow("x");
  QCOMPARE(p.SelectedRowIndex(), -1);
  p.SetSelectedRowIndex(0);
  QCOMPARE(change.count(), 1);
}

void TestPopupMenu::removingTheSelectedRowLeavesNoneSelected() {
  PopupMenu p;
  p.AddRows({"a", "b", "c"});
  p.SetSelectedRowIndex(2);
  QSignalSpy change(&p, &PopupMenu::Change);
  p.RemoveRow(0);  // another row: the selection follows its row
  QCOMPARE(p.SelectedRowText(), QString("c"));
  QCOMPARE(change.count(), 0);
  // The rows are now "b" and "c", so the selected "c" has moved from index 2 to 1. Unlike
  // RemoveAllRows, taking out the selected row does raise Change.
  p.RemoveRow(1);  // the selected one
  QCOMPARE(p.SelectedRowIndex(), -1);
  QCOMPARE(change.count(), 1);
}

void TestPopupMenu::rowsCarryTags() {
  PopupMenu p;
  p.AddRow("Publisher A", QStringLiteral("17"));
  p.AddRow("Publisher B", 42);
  p.AddRow("No tag");
  QCOMPARE(p.RowTag(0).toString(), QString("17"));
  QCOMPARE(p.RowTag(1).toInt(), 42);
  QVERIFY(!p.RowTag(2).isValid());
  QVERIFY(!p.SelectedRowTag().isValid());
  p.SetSelectedRowIndex(1);
  QCOMPARE(p.SelectedRowTag().toInt(), 42);
  p.SetRowTag(2, "late");
  QCOMPARE(p.RowTag(2).toString(), QString("late"));
  QVERIFY(!p.RowTag(9).isValid());
}

void TestPopupMenu::userChoiceRaisesChange() {
  PopupMenu p;
  p.AddRows({"a", "b"});
  p.show();
  QSignalSpy change(&p, &PopupMenu::Change);
  p.setFocus();
  // From -1 one Down reaches row 0 and the next reaches row 1, with one Change for each.
  QTest::keyClick(&p, Qt::Key_Down);  // keyboard choice of the next row
  QCOMPARE(p.SelectedRowIndex(), 0);
  QCOMPARE(change.count(), 1);
  QTest::keyClick(&p, Qt::Key_Down);
  QCOMPARE(p.SelectedRowIndex(), 1);
  QCOMPARE(change.count(), 2);
}

TESSIVO_TEST_MAIN(TestPopupMenu, QApplication)
#include "tst_popupmenu.moc"
