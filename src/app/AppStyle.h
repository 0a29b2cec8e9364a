#pragma once
#include <QProxyStyle>

// Fusion, with the menu bar's extension arrow read from Qt's own files as
// PNG. Fusion reads them without naming the format, and finding it out loads
// every image-format plugin: several milliseconds of the window's build, and
// a wait on any library another thread is loading meanwhile.
class AppStyle : public QProxyStyle {
  Q_OBJECT
 public:
  AppStyle();
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};
