#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kestrune {

struct TPictureSettings;

// Open settings…: the question for a picture file, the settings read from it, and a word on what
// the view would draw otherwise than that picture.
//
// It owns the file dialog (and its stand-in for tests) and reads the file the user names. It never
// touches the boxes, the drawing state or a run: the control panel shows what it reads, as if
// typed, and reports what it says.
class TSettingsOpener {
  Q_DECLARE_TR_FUNCTIONS(TSettingsOpener)

 public:
  // The rule by which leaving x from, x to or y from works out the upper y limit for the view's
  // shape.
  using TY2Rule = std::function<double(double x1, double x2, double y1)>;

  // Stands in for the file dialog, for tests.
  void SetFileQuestion(std::function<QString()> question) { fileQuestion_ = std::move(question); }
  // The file the user picks in a dialog over `parent`; empty when none is picked.
  QString AskForFile(QWidget& parent) const;

  // The settings the file carries; none, with `why` saying why as a report would, where they
  // cannot be read. A named pipe or a device is refused rather than waited on.
  static std::optional<TPictureSettings> Read(const QString& fileName, QString& why);

  // What the view, whose raster has the size `raster`, would draw otherwise than the picture of
  // these settings; empty when nothing. Start draws into the view's raster, whatever size the
  // picture had; and leaving x from, x to or y from puts into y to what `y2Rule` works out, which
  // Start then reads as the box's two-decimal text.
  static QString Notice(const TPictureSettings& settings, QSize raster, const TY2Rule& y2Rule);

 private:
  std::function<QString()> fileQuestion_;
};

}  // namespace kestrune
