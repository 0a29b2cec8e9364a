#include "app/Pictures.h"

#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

#include "platform/Folders.h"
#include "platform/ImageFiles.h"

namespace Pictures {

namespace {
int g_filesRead = 0;
}

// One accessor's state: whether it has been called, and the cached picture.
struct Slot {
  Slot(const char* n, int d) : name(n), densities(d) {}
  const char* name;
  int densities;  // 1: name.png; 2: also @2x; 3: also @3x
  bool called = false;
  Picture picture;

  // True while the picture has not been read (or reading it failed).
  bool needsReading() {
    if (!called) {
      called = true;
      picture = Picture();
    }
    return picture.isNull();
  }

  const Picture& get() {
    if (pending) finishPending();
    if (needsReading()) load();
    return picture;
  }

  struct Source {
    int density;
    QString file;
  };

  // Files still being decoded for this picture, started by readSplash().
  std::optional<QList<QFuture<ImageFiles::ReadResult>>> pending;
  void finishPending();

  // The files this picture is read from, in density order: the normal one
  // always, the higher densities where present, since they are optional.
  QList<Source> sources() const {
    const QString base = Folders::resources() + QLatin1Char('/') + QString::fromLatin1(name);
    QList<Source> out{{1, base + QStringLiteral(".png")}};
    for (int density = 2; density <= densities; ++density) {
      const QString file = base + QStringLiteral("@%1x.png").arg(density);
      if (QFileInfo::exists(file)) out.append({density, file});
    }
    return out;
  }

  // Takes what reading sources() gave: a picture made from its
  // normal-density file alone when a higher density cannot be read.
  void take(const QList<ImageFiles::ReadResult>& results) {
    if (!results.first().ok()) {
      ++g_filesRead;
      picture.m_error = results.first().reason;
      return;
    }
    g_filesRead += int(results.size());
    QList<QImage> representations;
    for (qsizetype i = 0; i < results.size(); ++i) {
      if (!results[i].ok()) continue;
      representations << results[i].image;
    }
    static_cast<QImage&>(picture) = representations.first();
    picture.m_representations = representations;
    picture.m_error.clear();
  }

  // On the decoding thread, which also gives the picture its density: set
  // later, on a picture the result still shares, it would copy it whole.
  static ImageFiles::ReadResult read(const Source& source) {
    ImageFiles::ReadResult r = ImageFiles::readPng(source.file);
    if (r.ok()) r.image.setDevicePixelRatio(source.density);
    return r;
  }

  static void loadTogether(const QList<Slot*>& group);
  void load() { loadTogether({this}); }

  void forget() {
    if (pending) finishPending();
    called = false;
    picture = Picture();
  }
};

namespace {
Slot g_slots[] = {
    {"VevUroze", 2}, {"shadow", 1}, {"Popup_image", 2}, {"Popup_mask", 2}, {"Star", 2}, {"Trashcan", 3},
};
}  // namespace

// Decodes the files of several pictures at once, each on a thread of its
// own: the caller waits for the largest file rather than for all of them.
void Slot::loadTogether(const QList<Slot*>& group) {
  QList<Source> all;
  QList<qsizetype> counts;
  for (Slot* slot : group) {
    const QList<Source> own = slot->sources();
    all << own;
    counts << own.size();
  }
  const QList<ImageFiles::ReadResult> results = QtConcurrent::blockingMapped(all, &Slot::read);
  qsizetype next = 0;
  qsizetype i = 0;
  for (Slot* slot : group) {
    slot->take(results.mid(next, counts[i]));
    next += counts[i++];
  }
}

void Slot::finishPending() {
  const QList<QFuture<ImageFiles::ReadResult>> decoding = std::move(*pending);
  pending.reset();
  QList<ImageFiles::ReadResult> results;
  for (const QFuture<ImageFiles::ReadResult>& f : decoding) results << f.result();
  take(results);
}

const QImage& Picture::forWidth(qreal devicePixels) const {
  if (m_representations.isEmpty()) return *this;
  for (const QImage& r : m_representations)
    if (r.width() + 0.5 >= devicePixels) return r;
  return m_representations.last();
}

void Picture::draw(QPainter& painter, const QRectF& target) const {
  if (isNull()) return;
  const QPaintDevice* device = painter.device();
  const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
  const qreal scale = painter.worldTransform().m11();
  const QImage& r = forWidth(qAbs(target.width() * ratio * (scale == 0 ? 1.0 : scale)));
  painter.drawImage(target, r, QRectF(0, 0, r.width(), r.height()));
}

const Picture& VevUroze() {
  return g_slots[0].get();
}
const Picture& shadow() {
  return g_slots[1].get();
}
const Picture& Popup_image() {
  return g_slots[2].get();
}
const Picture& Popup_mask() {
  return g_slots[3].get();
}
const Picture& Star() {
  return g_slots[4].get();
}
const Picture& Trashcan() {
  return g_slots[5].get();
}

void startReadingSplash() {
  for (Slot* slot : {&g_slots[2], &g_slots[3]}) {
    if (slot->pending || !slot->needsReading()) continue;
    QList<QFuture<ImageFiles::ReadResult>> decoding;
    for (const Slot::Source& source : slot->sources()) decoding << QtConcurrent::run(&Slot::read, source);
    slot->pending = std::move(decoding);
  }
}

SplashPictures readSplash() {
  // The splash draws the normal-density files: only those are waited for.
  // The others go on decoding meanwhile and join their picture at its
  // accessor's next call, so that every caller still gets the whole picture.
  startReadingSplash();
  SplashPictures out;
  for (const auto& [slot, into] : {std::pair{&g_slots[2], &out.image}, std::pair{&g_slots[3], &out.mask}}) {
    if (!slot->pending) {
      *into = slot->get();
      continue;
    }
    const ImageFiles::ReadResult& normal = slot->pending->first().result();
    if (normal.ok()) *into = normal.image;
  }
  return out;
}

int filesRead() {
  return g_filesRead;
}

void reset() {
  for (Slot& s : g_slots) s.forget();
}

QImage applyMask(const QImage& picture, const QImage& mask) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  if (mask.isNull() || mask.size() != out.size()) return out;
  const QImage m = mask.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* mk = reinterpret_cast<const QRgb*>(m.constScanLine(y));
    for (int x = 0; x < out.width(); ++x)
      px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), qAlpha(px[x]) * qGray(mk[x]) / 255);
  }
  return out;
}

}  // namespace Pictures
