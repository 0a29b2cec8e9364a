#include "service/window/Startup.h"

#include <QPainter>

#include "app/Splash.h"
#include "app/Strings.h"

namespace startup {

QPoint splashTextPosition(int width, int height) {
  return QPoint(int(width * 0.5 - 70), int(height * 0.5 + 20));
}

QString progressText(int stage) {
  QString text = Strings::text(QStringLiteral("Strings.Loading"));
  if (stage >= 2) text += QLatin1Char(',') + Strings::text(QStringLiteral("Strings.login"));
  if (stage >= 3) text += QLatin1Char(',') + Strings::text(QStringLiteral("Strings.Init"));
  return text;
}

void drawProgress(OverlayMBS* splash, const QPoint& at, const QString& text) {
  if (!splash) return;
  const QImage& current = splash->CurrentPict();
  if (!current.isNull()) {
    // The text's line across the picture, with room for marks above and
    // below it: only that band is masked again and sent to the screen.
    const QFontMetrics metrics(QFont(), &current);
    const int room = 2 + metrics.height() / 2;
    const QRect band(0, at.y() - metrics.ascent() - room, current.width(), metrics.height() + 2 * room);
    QPainter g(&splash->PictIn(band));
    g.setClipRect(band);
    g.setPen(Qt::black);
    g.drawText(at, text);
  }
  splash->Update();
}

}  // namespace startup
