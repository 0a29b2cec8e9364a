// The application's style: Fusion's look, with the menu bar's extension
// arrows read without loading image-format plugins.
#include <QFile>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

#include "app/App.h"
#include "app/AppStyle.h"
#include "support/TestEnv.h"

namespace {

bool imagePluginLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return true;
  return maps.readAll().contains("/imageformats/");
}

}  // namespace

class TestStyle : public QObject {
  Q_OBJECT

 private slots:
  // First, while this program has loaded no plugin of that kind.
  void aMenuBarLoadsNoImagePlugin() {
    QVERIFY(qobject_cast<AppStyle*>(App::style()));
    QVERIFY(!imagePluginLoaded());
    QMenuBar bar;
    bar.addMenu(QStringLiteral("File"));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(!imagePluginLoaded());
  }

  void extensionArrowsAreFusionsOwn_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
    QTest::newRow("horizontal, right to left") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
    QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton) << false;
  }

  void extensionArrowsAreFusionsOwn() {
    QFETCH(int, which);
    QFETCH(bool, rtl);
    const auto sp = QStyle::StandardPixmap(which);
    QStyleOption option;
    option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon theirs = fusion->standardIcon(sp, &option);
    // Fusion's own way loads them: the check above can see a plugin.
    QVERIFY(imagePluginLoaded());
    const QIcon ours = App::style()->standardIcon(sp, &option);
    QVERIFY(!theirs.availableSizes().isEmpty());
    QCOMPARE(ours.availableSizes(), theirs.availableSizes());
    for (const QSize& size : theirs.availableSizes())
      QCOMPARE(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage());
    // Without an option the application's direction decides, as in Fusion.
    QGuiApplication::setLayoutDirection(option.direction);
    const QIcon byApp = App::style()->standardIcon(sp);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QCOMPARE(byApp.pixmap(theirs.availableSizes().last()).toImage(),
             theirs.pixmap(theirs.availableSizes().last()).toImage());
  }
};

TESSIVO_TEST_MAIN(TestStyle, App)
#include "tst_style.moc"
