#pragma once
#include <QImage>
#include <QString>

// The interface pictures shipped in the resources folder. Each is loaded on
// its first use and kept; while loading fails, every use tries again.
namespace Pictures {
const QImage& VevUroze();
const QImage& shadow();
const QImage& Popup_image();
const QImage& Popup_mask();
const QImage& Star();
const QImage& Trashcan();
// Forgets every loaded picture (tests).
void reset();
}  // namespace Pictures
