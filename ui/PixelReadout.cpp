#include "ui/PixelReadout.h"

#include <QLabel>
#include <QScrollArea>

#include "engine/DrawState.h"
#include "engine/RasterImage.h"
#include "plot/RunWords.h"
#include "ui/Image.h"
#include "ui/RunExplanation.h"

namespace kestrune {

TPixelReadout::TPixelReadout(QLabel& label, QScrollArea& scrollBox, TImage& image,
                             const TRasterImage& raster, TRunExplanation& explanation)
    : QObject(&label),
      label_(label),
      scrollBox_(scrollBox),
      image_(image),
      raster_(raster),
      explanation_(explanation) {
  label_.setAttribute(Qt::WA_TransparentForMouseEvents);
  label_.hide();
}

QString TPixelReadout::Text(QPoint pixel) const {
  // While the replay shows a step, the picture as it stood then.
  const QImage& raster = image_.Painted();
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= raster_.Width() ||
      pixel.y() >= raster_.Height())
    return {};
  const uchar* bytes = raster.constScanLine(pixel.y()) + 3 * pixel.x();
  const TScreenPoint at{pixel.x(), pixel.y()};
  QStringList lines;
  for (const TWordLine& line :
       explanation_.Session().Readout(at, bytes[2], bytes[1], bytes[0], explanation_.ShownWrites()))
    lines << QString::fromStdString(line.Text);
  return lines.join(QLatin1Char('\n'));
}

QString TPixelReadout::Shown() const { return label_.isVisible() ? label_.text() : QString(); }

bool TPixelReadout::IsShown() const { return label_.isVisible(); }

// The readout takes a corner of the client area away from the pixel it describes: the bottom
// ones while the mouse is in the upper half, else the top ones. Where neither corner of a side
// keeps clear of the pixel, as in a short window, it tries the others, then its first line alone;
// where nothing keeps clear, it is not shown. Lines wider than the client area wrap.
void TPixelReadout::Show(QPointF imagePoint) {
  TImage& image = image_;
  const QPoint pixel = image.PixelAt(imagePoint);
  const QString text = Text(pixel);
  if (text.isEmpty() || !QRectF(image.rect()).contains(imagePoint)) {
    Hide();
    return;
  }
  QWidget* window = label_.parentWidget();
  QWidget* viewport = scrollBox_.viewport();
  const QRect client(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
  const QRect area = image.AreaOf(QRect(pixel, QSize(1, 1)));
  const QRect shown(image.mapTo(window, area.topLeft()), area.size());
  const bool upperHalf = shown.center().y() < client.center().y();
  for (const QString& candidate :
       {text, text.section(QLatin1Char('\n'), 0, 1), text.section(QLatin1Char('\n'), 0, 0)}) {
    label_.setText(candidate);
    label_.setWordWrap(false);
    label_.adjustSize();
    // A line wider than the client area is wrapped to its width rather than cut off.
    if (label_.width() > client.width()) {
      label_.setWordWrap(true);
      label_.resize(client.width(), label_.heightForWidth(client.width()));
    }
    const QSize size = label_.size();
    const QPoint bottomLeft(client.left(), client.bottom() + 1 - size.height());
    const QPoint topLeft = client.topLeft();
    const QPoint right(client.right() + 1 - size.width(), 0);
    const QList<QPoint> corners =
        upperHalf ? QList<QPoint>{bottomLeft, bottomLeft + right, topLeft, topLeft + right}
                  : QList<QPoint>{topLeft, topLeft + right, bottomLeft, bottomLeft + right};
    for (const QPoint corner : corners) {
      const QRect place(corner, size);
      if (place.intersects(shown) || !client.contains(place)) continue;
      label_.move(corner);
      label_.raise();
      label_.show();
      return;
    }
  }
  Hide();
}

void TPixelReadout::Hide() { label_.hide(); }

}  // namespace kestrune
