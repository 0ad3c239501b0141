#include "ui/Image.h"

#include <QPaintEvent>
#include <QPainter>

namespace kestrune {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::paintEvent(QPaintEvent* event) {
  if (raster_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), raster_, event->rect());
}

}  // namespace kestrune
