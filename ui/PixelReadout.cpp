#include "ui/PixelReadout.h"

#include <QLabel>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "engine/DrawState.h"
#include "engine/RasterImage.h"
#include "ui/Image.h"
#include "ui/RunExplanation.h"

namespace kestrune {

TPixelReadout::TPixelReadout(QLabel& label, QScrollArea& scrollBox, TImage& image,
                             const TRasterImage& raster, const TDrawState& state,
                             TRunExplanation& explanation)
    : QObject(&label),
      label_(label),
      scrollBox_(scrollBox),
      image_(image),
      raster_(raster),
      state_(state),
      explanation_(explanation) {
  label_.setAttribute(Qt::WA_TransparentForMouseEvents);
  label_.hide();
}

namespace {

// A number of the plane in the readout, with a point whatever the locale, and with as many
// decimals as it takes for a tenth of `step`, the width of a pixel in the plane: then the points
// of two neighbouring pixels never read the same. Where the number is too large for that to
// matter, or the width is not a width, every digit a double has.
QString PlaneNumber(double value, double step) {
  const double decimals = std::ceil(-std::log10(step) - 1e-9) + 1;
  if (!std::isfinite(decimals) || decimals > 17 || std::abs(value) >= 1e15)
    return QString::number(value, 'g', 17);
  return QString::number(value, 'f', std::max(0, static_cast<int>(decimals)));
}

// The plane points that land on pixel `pixel` along one axis, where the pixel is
// round(sign * scale * w + offset): sign 1 for ScreenX (w = u), -1 for ScreenY (w = v). The
// pixel stands for the point that maps to it exactly, and takes every point within half a pixel
// of it; a point half a pixel off goes to the even one of the two pixels it lies between, so an
// even pixel has both ends of its range and an odd one neither.
QString PlaneRange(const QString& name, int pixel, double scale, double offset, int sign) {
  const double centre = sign * (pixel - offset) / scale;
  const double first = sign * (pixel - 0.5 - offset) / scale;
  const double last = sign * (pixel + 0.5 - offset) / scale;
  const double low = std::min(first, last), high = std::max(first, last);
  const double step = 1 / std::abs(scale);
  const bool even = pixel % 2 == 0;
  return QStringLiteral("%1 = %2 in %3%4, %5%6")
      .arg(name, PlaneNumber(centre, step), even ? QStringLiteral("[") : QStringLiteral("("),
           PlaneNumber(low, step), PlaneNumber(high, step),
           even ? QStringLiteral("]") : QStringLiteral(")"));
}

}  // namespace

// The plane point goes back through the window mapping of the last run: pixel c, r stands for
// u = (c - OffsetX) / ScaleX and v = (OffsetY - r) / ScaleY, the points ScreenX and ScreenY map
// to c and r exactly.
QString TPixelReadout::Text(QPoint pixel) const {
  // While the replay shows a step, the picture as it stood then.
  const QImage& raster = image_.Painted();
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= raster_.Width() ||
      pixel.y() >= raster_.Height())
    return {};
  const uchar* bytes = raster.constScanLine(pixel.y()) + 3 * pixel.x();
  QString text = tr("column %1, row %2   red %3, green %4, blue %5")
                     .arg(pixel.x())
                     .arg(pixel.y())
                     .arg(bytes[2])
                     .arg(bytes[1])
                     .arg(bytes[0]);
  if (windowSet_) {
    text += QLatin1Char('\n') +
            PlaneRange(QStringLiteral("x"), pixel.x(), state_.ScaleX, state_.OffsetX, 1) +
            QStringLiteral("   ") +
            PlaneRange(QStringLiteral("y"), pixel.y(), state_.ScaleY, state_.OffsetY, -1);
  }
  for (const QString& line : explanation_.Explain(pixel)) text += QLatin1Char('\n') + line;
  return text;
}

QString TPixelReadout::Shown() const { return label_.isVisible() ? label_.text() : QString(); }

bool TPixelReadout::IsShown() const { return label_.isVisible(); }

// The readout takes a corner of the client area away from the pixel it describes: the bottom
// ones while the mouse is in the upper half, else the top ones. Where neither corner of a side
// keeps clear of the pixel, as in a short window, it tries the others, then its first line alone;
// where nothing keeps clear, it is not shown.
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
    label_.adjustSize();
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
