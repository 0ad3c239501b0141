#pragma once

// The replay's list of the writes of one pixel: every write to it in the whole run, in order, in
// the words of plot/RunWords.h (WriteListLines), each going to its event.
//
// It owns which pixel is listed: the one the last step that wrote a pixel wrote, or one clicked
// since. It fills only the label and the box it is given; it never moves the replay itself (a
// write chosen from the list is handed to the player by GoTo) and never touches the view.

#include <QObject>
#include <QPoint>
#include <cstddef>
#include <optional>

#include "plot/RunWords.h"

class QComboBox;
class QLabel;

namespace kestrune {

class TRunReplay;

class TReplayWritesList final : public QObject {
  Q_OBJECT

 public:
  TReplayWritesList(QLabel& label, QComboBox& box);

  // After a step: a step that wrote a pixel lists that pixel's writes (a step that writes none,
  // a segment left out or the white raster, keeps the pixel listed before), with the step's own
  // write selected. While the player runs the pixel changes at every tick, and the list waits
  // for the pause: none is listed. Without a replay the list is empty.
  void Follow(const TRunReplay* replay, bool playing, TNumberStyle style);
  // The pixel clicked on the view's image, inside the raster.
  void Choose(const TRunReplay& replay, QPoint pixel, TNumberStyle style);
  // The same pixel in other words (All digits).
  void Reword(const TRunReplay* replay, TNumberStyle style);

 signals:
  // A write chosen from the list: the replay's position just after it.
  void GoTo(std::size_t position);

 private:
  void List(const TRunReplay* replay, std::optional<QPoint> pixel, TNumberStyle style);
  void Select(const TRunReplay* replay);

  QLabel& label_;
  QComboBox& box_;
  std::optional<QPoint> chosen_;
};

}  // namespace kestrune
