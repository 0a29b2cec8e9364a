#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/Controls.h"
#include "support/TestEnv.h"

// The text field shows a text the program writes from its first character;
// the field the keyboard is in keeps its cursor where the person types.
class TestTextField : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void programWritesShowTheStart_data();
  void programWritesShowTheStart();
  void typingKeepsItsCursor();

 private:
  QWidget* m_window = nullptr;
  TextField* m_field = nullptr;
  TextField* m_other = nullptr;  // holds the keyboard unless a case gives it to m_field
};

void TestTextField::initTestCase() {
  m_window = new QWidget;
  m_window->resize(300, 80);
  m_field = new TextField(m_window);
  m_field->setGeometry(10, 10, 57, 22);
  m_other = new TextField(m_window);
  m_other->setGeometry(10, 40, 57, 22);
  m_window->show();
  m_window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestTextField::cleanupTestCase() {
  delete m_window;
}

void TestTextField::programWritesShowTheStart_data() {
  QTest::addColumn<bool>("keyboardHere");
  QTest::addColumn<QString>("before");  // the text and the cursor at its end, as typed
  QTest::addColumn<QString>("written");
  QTest::addColumn<int>("cursor");
  const QString digits = QStringLiteral("33.86666666666667");
  QTest::newRow("a long number") << false << "" << digits << 0;
  QTest::newRow("the same text again") << false << digits << digits << 0;
  QTest::newRow("a short one") << false << "12"
                               << "4.5" << 0;
  QTest::newRow("emptied") << false << digits << "" << 0;
  // Where the person types, the cursor stays after what is written.
  QTest::newRow("the keyboard's field") << true << "" << digits << int(digits.size());
  QTest::newRow("the keyboard's field, same text") << true << digits << digits << int(digits.size());
}

void TestTextField::programWritesShowTheStart() {
  QFETCH(bool, keyboardHere);
  QFETCH(QString, before);
  QFETCH(QString, written);
  QFETCH(int, cursor);
  TextField* keyboard = keyboardHere ? m_field : m_other;
  keyboard->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), keyboard);
  // What the person left in the field: the cursor after the last character.
  m_field->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), m_field);
  m_field->selectAll();
  QTest::keyClick(m_field, Qt::Key_Delete);
  QTest::keyClicks(m_field, before);
  QCOMPARE(m_field->text(), before);
  QCOMPARE(m_field->cursorPosition(), int(before.size()));
  keyboard->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), keyboard);

  m_field->setText(written);
  QCOMPARE(m_field->text(), written);
  QCOMPARE(m_field->cursorPosition(), cursor);
  // The same through the helper that takes any field.
  m_field->setCursorPosition(int(written.size()));
  setTextOf(m_field, written);
  QCOMPARE(m_field->cursorPosition(), cursor);
}

void TestTextField::typingKeepsItsCursor() {
  // Keys given straight to a field, as tests and input methods do, go in
  // where its cursor is, in order.
  m_other->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), m_other);
  m_field->setText(QString());
  QTest::keyClicks(m_field, QStringLiteral("12.5"));
  QCOMPARE(m_field->text(), QStringLiteral("12.5"));

  m_field->setText(QStringLiteral("406.4"));
  m_field->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), m_field);
  QTest::keyClick(m_field, Qt::Key_End);
  QTest::keyClicks(m_field, QStringLiteral("25"));
  QCOMPARE(m_field->text(), QStringLiteral("406.425"));
  QCOMPARE(m_field->cursorPosition(), 7);
  QTest::keyClick(m_field, Qt::Key_Home);
  QTest::keyClick(m_field, Qt::Key_Right);
  QTest::keyClicks(m_field, QStringLiteral("9"));
  QCOMPARE(m_field->text(), QStringLiteral("4906.425"));
  QCOMPARE(m_field->cursorPosition(), 2);
}

TESSIVO_TEST_MAIN(TestTextField, QApplication)
#include "tst_textfield.moc"
