/*
 * Checks that the main window's shared styling handlers change only what they are meant to. Each
 * data row builds a fresh widget, puts it in a given state, passes it to a handler of the one
 * W_Main instance, then reads the state back. For fields the colours must change and the rest
 * stay; for labels the point size must change and the text colour stay.
 */
#include <QtTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "support/TestEnv.h"

class SharedStylingTest : public QObject {
  Q_OBJECT
  W_Main* w = nullptr;

 private slots:
  void initTestCase() { w = &W_Main::instance(); }

  void darkFieldKeepsTheFieldsState_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain") << "plain";
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("read-only") << "readonly";
    QTest::newRow("masked") << "password";
    QTest::newRow("multi-line") << "area";
  }
  void darkFieldKeepsTheFieldsState() {
    QFETCH(QString, kind);
    // Owns the field, so it is freed on leaving the test; it is never shown.
    QWidget parent;
    QWidget* field = nullptr;
    if (kind == QLatin1String("area")) {
      field = new TextArea(&parent);
    } else {
      auto* line = new TextField(&parent);
      // A size set on purpose, so that a handler putting in its own font fails the comparison
      // below.
      line->setFont(QFont(line->font().family(), 13));
      if (kind == QLatin1String("readonly")) line->setReadOnly(true);
      if (kind == QLatin1String("password")) line->setEchoMode(QLineEdit::Password);
      field = line;
    }
    if (kind == QLatin1String("disabled")) field->setEnabled(false);
    if (kind == QLatin1String("hidden")) field->hide();
    const QFont fontBefore = field->font();

    w->TextField_Keyword_Open(field);

    // A palette holds separate colours per group, and a disabled field draws from Disabled, so
    // checking Active alone would miss it.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      QCOMPARE(field->palette().color(g, QPalette::Base), QColor(0x33, 0x33, 0x33));
      QCOMPARE(field->palette().color(g, QPalette::Text), QColor(0xFF, 0xFF, 0xFF));
    }
    QCOMPARE(field->font(), fontBefore);
    QCOMPARE(field->isEnabled(), kind != QLatin1String("disabled"));
    // isHidden, not isVisible: under an unshown parent isVisible is false in every row.
    QCOMPARE(field->isHidden(), kind == QLatin1String("hidden"));
    if (auto* line = qobject_cast<TextField*>(field)) {
      QCOMPARE(line->isReadOnly(), kind == QLatin1String("readonly"));
      QCOMPARE(line->echoMode(), kind == QLatin1String("password") ? QLineEdit::Password : QLineEdit::Normal);
    }
  }

  void labelSizesKeepColourAndLast_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("9") << 9;
    QTest::newRow("10") << 10;
  }
  void labelSizesKeepColourAndLast() {
    QFETCH(int, size);
    Label label;
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, Qt::red);  // as the reason label is
    label.setPalette(pal);
    if (size == 9)
      w->Label_pricedebug_Open(&label);
    else
      w->Label_PVXqueue_Open(&label);
    QCOMPARE(label.font().pointSizeF(), double(size));
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(Qt::red));
    // The size must also outlast a text set after the handler ran.
    label.setText(QStringLiteral("Too wide"));
    QCOMPARE(label.font().pointSizeF(), double(size));
  }
};

TESSIVO_TEST_MAIN(SharedStylingTest, App)
#include "tst_shared_styling.moc"
