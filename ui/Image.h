#pragma once

#include <QImage>
#include <QWidget>

namespace kestrune {

// The image control of the view window: it shows its raster, a 24-bit bitmap kept as blue, green,
// red bytes per pixel, at its top left corner and paints nothing else.
class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);

  QImage& Raster() { return raster_; }
  const QImage& Raster() const { return raster_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage raster_;
};

}  // namespace kestrune
