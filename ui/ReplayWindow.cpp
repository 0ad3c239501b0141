#include "ui/ReplayWindow.h"

#include <QComboBox>
#include <QHideEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <vector>

#include "plot/RunReplay.h"
#include "plot/RunWords.h"
#include "ui/Image.h"
#include "ui/ReplayOverlay.h"
#include "ui/ReplayStepText.h"
#include "ui/ReplayWritesList.h"
#include "ui/RunExplanation.h"
#include "ui/ZoomArea.h"
#include "ui_ReplayWindow.h"

namespace kestrune {

namespace {

// The player moves this often, by as many steps as the speed owes it.
constexpr int TickMilliseconds = 20;

// What play takes at a time, in the order of the Play by list.
constexpr TReplayMove PlayMoves[] = {TReplayMove::PixelForward, TReplayMove::SegmentForward,
                                     TReplayMove::CurveForward};

}  // namespace

TReplayWindow::TReplayWindow(QWidget& view, TImage& image, TZoomArea& zoomArea,
                             TRunExplanation& explanation)
    : QWidget(&view, Qt::Window),
      ui_(std::make_unique<Ui::ReplayWindow>()),
      view_(view),
      image_(&image),
      zoomArea_(&zoomArea),
      explanation_(explanation),
      overlay_(new TReplayOverlay(image, zoomArea)) {
  ui_->setupUi(this);
  writes_ = new TReplayWritesList(*ui_->WritesLabel, *ui_->WritesBox);
  player_.setInterval(TickMilliseconds);
  connect(&player_, &QTimer::timeout, this, &TReplayWindow::Tick);
  connect(&explanation_, &TRunExplanation::Changed, this, &TReplayWindow::Follow);
  connect(ui_->StepSlider, &QSlider::valueChanged, this,
          [this](int value) { SeekTo(static_cast<std::size_t>(value)); });

  // Each move is a button and a key, which do the same.
  const struct {
    QAbstractButton* Button;
    QAction* Action;
    TReplayMove Move;
  } moves[] = {
      {ui_->PixelBack, ui_->PixelBackAction, TReplayMove::PixelBack},
      {ui_->PixelForward, ui_->PixelForwardAction, TReplayMove::PixelForward},
      {ui_->SegmentBack, ui_->SegmentBackAction, TReplayMove::SegmentBack},
      {ui_->SegmentForward, ui_->SegmentForwardAction, TReplayMove::SegmentForward},
      {ui_->CurveBack, ui_->CurveBackAction, TReplayMove::CurveBack},
      {ui_->CurveForward, ui_->CurveForwardAction, TReplayMove::CurveForward},
      {ui_->HomeButton, ui_->HomeAction, TReplayMove::Home},
      {ui_->EndButton, ui_->EndAction, TReplayMove::End},
  };
  for (const auto& move : moves) {
    const auto go = [this, where = move.Move] {
      if (replay_) SeekTo(replay_->PositionAfter(where));
    };
    connect(move.Button, &QAbstractButton::clicked, this, go);
    connect(move.Action, &QAction::triggered, this, go);
    move.Action->setShortcutContext(Qt::WindowShortcut);
    move.Button->setToolTip(QStringLiteral("%1 (%2)").arg(
        move.Action->text(), move.Action->shortcut().toString(QKeySequence::NativeText)));
  }
  connect(ui_->PlayButton, &QAbstractButton::clicked, this, &TReplayWindow::PlayOrPause);
  connect(ui_->PlayAction, &QAction::triggered, this, &TReplayWindow::PlayOrPause);
  ui_->PlayButton->setToolTip(
      tr("Play or pause (%1)").arg(ui_->PlayAction->shortcut().toString(QKeySequence::NativeText)));
  ui_->Speed->setRange(TReplayPlayer::SlowestSpeed, TReplayPlayer::FastestSpeed);
  ui_->Speed->setValue(TReplayPlayer::FirstSpeed);
  connect(ui_->GoToButton, &QAbstractButton::clicked, this, &TReplayWindow::GoToTyped);
  // Enter in the box goes there; leaving it, to Go to or elsewhere, does not.
  connect(ui_->EventBox, &QAbstractSpinBox::editingFinished, this, [this] {
    if (ui_->EventBox->hasFocus()) GoToTyped();
  });
  connect(ui_->CloseAction, &QAction::triggered, this, &QWidget::close);
  connect(ui_->GridCheck, &QCheckBox::toggled, this, [this](bool shown) {
    if (overlay_) overlay_->SetGridShown(shown);
  });

  ui_->IdealLineLegend->setText(QString::fromStdString(IdealLineLegend()));
  ui_->RoundedLineLegend->setText(QString::fromStdString(RoundedLineLegend()));
  ShowLineSamples();

  // One setting with the readout's: the numbers of a step and of a pixel are read side by side.
  ui_->DigitsCheck->setChecked(explanation_.AllDigits());
  connect(ui_->DigitsCheck, &QCheckBox::toggled, &explanation_, &TRunExplanation::SetAllDigits);
  connect(&explanation_, &TRunExplanation::DigitsChanged, this, [this](bool allDigits) {
    {
      const QSignalBlocker blocker(ui_->DigitsCheck);
      ui_->DigitsCheck->setChecked(allDigits);
    }
    ShowStep();
    writes_->Reword(replay_.get(), explanation_.NumberStyle());  // the list's words change too
  });
  connect(writes_, &TReplayWritesList::GoTo, this, &TReplayWindow::SeekTo);
}

// The samples follow the screen's scale, so that their dashes look as the overlay's do.
void TReplayWindow::ShowLineSamples() {
  const QSize size(28, 10);
  const qreal ratio = devicePixelRatioF();
  ui_->IdealLineSample->setPixmap(
      TReplayOverlay::LineSample(TReplayOverlay::IdealLinePen(), size, ratio));
  ui_->RoundedLineSample->setPixmap(
      TReplayOverlay::LineSample(TReplayOverlay::RoundedLinePen(), size, ratio));
}

// The overlay belongs to the image, which may be gone first.
TReplayWindow::~TReplayWindow() = default;

// Beside the view, on its right, where it leaves the view's client area as it is.
void TReplayWindow::Open() {
  if (!isVisible()) {
    const QRect frame = view_.frameGeometry();
    QPoint at(frame.right() + 9, frame.top());
    // As high as the view where the screen has room, else higher, so that its foot stays on it.
    if (const QScreen* screen = view_.screen()) {
      const QRect available = screen->availableGeometry();
      at.setY(std::max(available.top(),
                       std::min(at.y(), available.bottom() + 1 - frameGeometry().height())));
    }
    move(at);
  }
  Load();
  ShowLineSamples();
  show();
  raise();
  activateWindow();
}

// The replay of the trace of the picture shown. Where there is none
// (no run yet, a run drawing, memory), the window says why.
void TReplayWindow::Load() {
  if (replay_) return;
  const TRunTrace* trace = explanation_.Trace();
  if (trace != nullptr && image_) {
    try {
      const QImage& raster = image_->Raster();
      replay_ = std::make_unique<TRunReplay>(*trace, raster.width(), raster.height());
      shown_ =
          QImage(replay_->Raster().ScanLine(0), replay_->Raster().Width(),
                 replay_->Raster().Height(), 3 * replay_->Raster().Width(), QImage::Format_BGR888);
    } catch (const std::bad_alloc&) {
      replay_.reset();
    }
  }
  QString notice;
  if (!replay_)
    notice = QString::fromStdString(
        NoReplayLine(trace != nullptr ? TNoReplay::OutOfMemory : TNoReplay::NoFinishedRun));
  SayWhy(notice);
  {
    const QSignalBlocker blocker(ui_->StepSlider);
    ui_->StepSlider->setRange(0, replay_ ? static_cast<int>(replay_->Steps()) : 0);
    ui_->StepSlider->setPageStep(replay_ ? std::max<int>(1, int(replay_->Steps() / 20)) : 1);
    const QSignalBlocker eventBlocker(ui_->EventBox);
    ui_->EventBox->setRange(0, replay_ ? static_cast<int>(replay_->Steps()) : 0);
  }
  if (zoomArea_) zoomArea_->FollowFromHere();
  ShowStep();
}

// The moves work only on a replay with steps to go to; without one the notice says why, and a
// run that stopped before its first write has its fault in the step text.
void TReplayWindow::SayWhy(const QString& notice) {
  ui_->Notice->setText(notice);
  ui_->Notice->setVisible(!notice.isEmpty());
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui_->StepSlider, ui_->PixelBack, ui_->PixelForward, ui_->SegmentBack,
           ui_->SegmentForward, ui_->CurveBack, ui_->CurveForward, ui_->HomeButton, ui_->PlayButton,
           ui_->EndButton, ui_->EventBox, ui_->GoToButton})
    control->setEnabled(replay_ != nullptr && replay_->Steps() > 0);
}

void TReplayWindow::Unload() {
  Pause();
  if (image_) image_->ShowRaster();
  explanation_.ShowUpTo(std::nullopt);
  emit PictureShown();
  if (overlay_) {
    overlay_->SetMark(std::nullopt);
    overlay_->SetHovered(std::nullopt);
  }
  shown_ = QImage();
  replay_.reset();
  writes_->Follow(nullptr, false, explanation_.NumberStyle());
}

// The run explained changed: the trace this replay reads is gone. A run that has ended is
// followed at once when the window is open.
void TReplayWindow::Follow() {
  Unload();
  if (!isVisible()) return;
  if (explanation_.Trace() == nullptr) {
    SayWhy(QString::fromStdString(NoReplayLine(TNoReplay::RunDrawing)));
    ui_->StepText->clear();
    return;
  }
  Load();
}

void TReplayWindow::SeekTo(std::size_t position) {
  if (!replay_) return;
  replay_->Seek(position);
  ShowStep();
}

void TReplayWindow::ShowStep() {
  if (!replay_ || !image_) {
    ui_->StepText->clear();
    return;
  }
  image_->ShowInstead(shown_);
  explanation_.ShowUpTo(replay_->Current() != nullptr ? replay_->Current()->WritesAfter : 0);
  ShowPosition();
  const std::optional<TSegmentMark> mark = replay_->CurrentMark();
  if (overlay_) overlay_->SetMark(mark);
  // Zoomed in, the view follows the pixel the step wrote.
  if (zoomArea_ && mark && !mark->Written.empty())
    zoomArea_->FollowPixel(QPoint(mark->Written.back().x, mark->Written.back().y));
  hover_.Mark(replay_.get(), overlay_);
  const QString text = ReplayStepText(*replay_, explanation_.NumberStyle());
  ui_->StepText->setPlainText(text);
  writes_->Follow(replay_.get(), Playing(), explanation_.NumberStyle());
  emit PictureShown();
}

// The slider, and the event box unless an event is being typed into it, show where the replay
// stands.
void TReplayWindow::ShowPosition() {
  if (!replay_) return;
  const int position = static_cast<int>(replay_->Position());
  const QSignalBlocker blocker(ui_->StepSlider);
  ui_->StepSlider->setValue(position);
  if (ui_->EventBox->hasFocus()) return;
  const QSignalBlocker eventBlocker(ui_->EventBox);
  ui_->EventBox->setValue(position);
}

void TReplayWindow::GoToTyped() {
  if (replay_) SeekTo(static_cast<std::size_t>(ui_->EventBox->value()));
}

void TReplayWindow::ChoosePixel(QPointF imagePoint) {
  if (!replay_ || !isVisible() || !zoomArea_) return;
  const QPoint pixel = zoomArea_->PixelAt(imagePoint);
  if (!QRect(0, 0, replay_->Raster().Width(), replay_->Raster().Height()).contains(pixel)) return;
  writes_->Choose(*replay_, pixel, explanation_.NumberStyle());
}

void TReplayWindow::Hover(std::optional<QPointF> imagePoint) {
  hover_.Hover(imagePoint, zoomArea_, replay_.get(), overlay_);
}

TReplayOverlay& TReplayWindow::Overlay() { return *overlay_; }

QString TReplayWindow::StepText() const { return ui_->StepText->toPlainText(); }

QString TReplayWindow::Notice() const {
  return ui_->Notice->isHidden() ? QString() : ui_->Notice->text();
}

void TReplayWindow::PlayOrPause() {
  if (Playing())
    Pause();
  else
    Play();
}

// Play at the end starts again from the white raster.
void TReplayWindow::Play() {
  if (!replay_) return;
  if (replay_->Position() == replay_->Steps()) SeekTo(0);
  pacing_.Restart();
  player_.start();
  ui_->PlayButton->setText(tr("Pause"));
}

// The list of writes the player left empty is filled at the pause.
void TReplayWindow::Pause() {
  const bool playing = player_.isActive();
  player_.stop();
  ui_->PlayButton->setText(tr("Play"));
  if (playing) writes_->Follow(replay_.get(), false, explanation_.NumberStyle());
}

void TReplayWindow::Tick() {
  if (!replay_) return Pause();
  const int by = std::clamp(ui_->PlayBy->currentIndex(), 0, int(std::size(PlayMoves)) - 1);
  const bool atEnd =
      pacing_.Advance(*replay_, TickMilliseconds, ui_->Speed->value(), PlayMoves[by]);
  ShowStep();
  if (atEnd) Pause();
}

// Closed, the replay leaves the view showing the picture.
void TReplayWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;  // minimized with the view: the view keeps the step
  Unload();
}

}  // namespace kestrune
