#pragma once

// The desktop program: edit box text -> numbers -> drawing state -> plot run -> the view window's
// raster on the screen.
//
// TControl_Panel is the window the user works with. Creating it is the program's start-up: its
// SetDraw3D creates and prepares the view window TDraw3D, which holds the drawing state. Start
// reads the ten boxes and performs the plot run; leaving EditX1, EditX2 or EditY1 keeps EditY2 in
// step with the x range; Exit ends the program. Alt + arrows, in either window, turn the sphere
// (TTurnKeys): they step Alfa or Beta and press Start. Dragging the view turns the sphere too
// (DragTurn): each frame of the drag is a Start with the angles the pointer has reached. Open
// settings…, in either window, fills the boxes from the settings a picture carries (read by
// TSettingsOpener), and says where the view would not draw that picture.

#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Extended.h"
#include "plot/RunEntries.h"
#include "ui/ErrorReport.h"
#include "ui/SettingsOpener.h"

namespace Ui {
class Control_Panel;
}

namespace kestrune {

class TDraw3D;
class TEdit;
struct TBoxReading;

// The panel owns its boxes and buttons, its handlers (Start, Plocha, SetY2, Exit), the reports they
// raise and the view window it makes. Its boxes' initial texts and their labels' words come from
// RunEntryTable. It draws the frames of a drag that turns the sphere, which the view's zoom area
// tells it of, and works the drag's angles by DragTurn. It leaves the turn keys to TTurnKeys, the
// reading of a picture's settings to TSettingsOpener, and the record of which run drew the picture
// to the view; it never draws into the raster itself, only through the plot run.
class TControl_Panel final : public QWidget {
  Q_OBJECT

 public:
  explicit TControl_Panel(QWidget* parent = nullptr);
  ~TControl_Panel() override;

  TDraw3D& Draw3D() { return *draw3D_; }

  // Replaces the report of a fault that ends Plocha or SetY2, or of settings that cannot be
  // opened (ShowErrorReport by default).
  void SetErrorReport(TErrorReport report);
  // Replaces the notice that the view would not draw the picture whose settings were opened
  // (ShowNotice by default).
  void SetNoticeReport(TErrorReport report);
  // Replaces the warning that a turn key's angle cannot be turned (ShowWarning by default).
  void SetWarningReport(TErrorReport report);
  // Stands in for the file dialog of Open settings…, for tests.
  void SetSettingsFileQuestion(std::function<QString()> question);

  // Asks for a picture and fills the boxes from its settings.
  void OpenSettings();
  // Fills the boxes from the settings of the picture in the file, each with the text a user could
  // have typed for the value the picture's run used, and starts no run. Returns false, after
  // reporting why, when the file holds no settings that can be read; nothing is changed then.
  bool OpenSettingsFrom(const QString& fileName);

 private:
  void SetDraw3D();
  void Start();
  // The plot run of the boxes' entries: the report of the fault that ended it, or empty.
  std::string Plocha();
  // A drag over the view that turns the sphere has gone `offset` logical pixels from where it
  // began; and it has ended.
  void DragTurnTo(QPoint offset);
  void EndDragTurn();
  // Draws the drag's frames, one after another, while the pointer has moved on since the last one
  // began; nothing while a run is in progress, whose end asks again.
  void DrawDragFrames();
  // A frame of a drag: a Start that keeps the report of its fault for the drag's end.
  std::string DragFrame();
  // Once the drag has ended and no frame is left to draw, reports the fault of its last frame.
  void ReportDragFault();
  void SetY2();
  void Exit();
  void ShowSettings(const std::array<std::string, RunEntryTable.size()>& texts);
  // Shows the error report (or `report`); the windows take no input until it is dismissed.
  void Report(const QString& text);
  void Report(const TErrorReport& report, const QString& text);

  // Reads a box with the number reader, at extended precision: storing the value is where one
  // beyond the double range overflows. Text that is not a number gives the reader's value and
  // marks the box.
  Extended ReadBox(TEdit& box);
  // Shows on the box what the session's reading of it says.
  static void Mark(TEdit& box, const TBoxReading& reading);

  // Runs a handler; a fault ends it and is reported.
  template <typename Handler>
  void Guarded(Handler handler);

  // Moves the focus out of EditX1, EditX2 or EditY1 to Start, so that SetY2 runs for the box left.
  void TakeFocusToStart();
  // The boxes whose leaving runs SetY2, in RunEntryTable's order.
  std::vector<TEdit*> Y2Sources() const;

  // While a report is up the windows take no input; routes that bypass its modality, such as an
  // assistive technology's press action, must not start a run either.
  bool reportShown_ = false;
  // The angles' texts when the drag that turns the sphere began, and whether an angle that cannot
  // be turned has stopped it; empty while no drag turns.
  struct TDragTurnStart {
    std::string Alfa, Beta;
    bool Stopped = false;
  };
  std::optional<TDragTurnStart> dragTurn_;
  // Whether the boxes hold angles of a drag that no frame has drawn yet, and whether frames are
  // being drawn.
  bool dragFramePending_ = false;
  bool drawingDragFrames_ = false;
  // The report of the fault of the drag's last frame, kept until the drag ends: frames that fault
  // one after another raise no report each.
  std::string dragFault_;
  // How often SetY2 has run, to tell whether a focus change ran it.
  int setY2Runs_ = 0;

  std::unique_ptr<Ui::Control_Panel> ui_;
  // The edit boxes of RunEntryTable, in its order.
  std::array<TEdit*, RunEntryTable.size()> boxes_{};
  std::unique_ptr<TDraw3D> draw3D_;
  TErrorReport errorReport_ = ShowErrorReport;
  TErrorReport noticeReport_ = ShowNotice;
  TErrorReport warningReport_ = ShowWarning;
  TSettingsOpener settingsOpener_;
};

}  // namespace kestrune
