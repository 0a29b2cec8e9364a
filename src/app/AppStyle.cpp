/*
 * Draws the program in Qt's Fusion style but builds the toolbar extension arrows itself, reading
 * three PNG files straight from Qt's resources. Other icons, and an arrow whose set is incomplete,
 * come from Fusion through the proxy.
 */
#include "app/AppStyle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// The files Fusion's extension arrows come from, in Qt's resources.
QStringList extensionFiles(QStyle::StandardPixmap which, bool rtl) {
  const QString dir = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
  // The vertical arrow ignores rtl; only the horizontal one switches file sets by it.
  if (which == QStyle::SP_ToolBarVerticalExtensionButton)
    return {dir + QStringLiteral("toolbar-ext-v-5.png"), dir + QStringLiteral("toolbar-ext-v-10.png"),
            dir + QStringLiteral("toolbar-ext-v-20.png")};
  const QString stem = rtl ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-");
  return {dir + stem + QStringLiteral("8.png"), dir + stem + QStringLiteral("16.png"),
          dir + stem + QStringLiteral("32.png")};
}

}  // namespace

// The proxy takes ownership of the Fusion style, so nothing here deletes it.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon AppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
    // Without an option, the application's layout direction decides.
    const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    QIcon icon;
    for (const QString& file : extensionFiles(which, rtl)) {
      QImageReader reader(file, "png");
      // Named and not guessed: the guess asks every plugin.
      reader.setAutoDetectImageFormat(false);
      const QImage image = reader.read();
      // An unreadable file adds no size, so the count below stays under three and the partial icon
      // is dropped.
      if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    // Files this Qt does not have: Fusion's own way.
    if (icon.availableSizes().size() == 3) return icon;
  }
  return QProxyStyle::standardIcon(which, option, widget);
}
