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
#include "ui/RunExplanation.h"
#include "ui/ZoomArea.h"
#include "ui_ReplayWindow.h"

namespace kestrune {

namespace {

// The player moves this often, by as many steps as the speed owes it.
constexpr int TickMilliseconds = 20;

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
  player_.setInterval(TickMilliseconds);
  connect(&player_, &QTimer::timeout, this, &TReplayWindow::Tick);
  connect(&explanation_, &TRunExplanation::Changed, this, &TReplayWindow::Follow);
  connect(ui_->StepSlider, &QSlider::valueChanged, this,
          [this](int value) { SeekTo(static_cast<std::size_t>(value)); });

  // Each move is a button and a key, which do the same.
  const auto step = [this](QAbstractButton* button, QAction* action, auto where) {
    const auto go = [this, where] {
      if (replay_) SeekTo(where(*replay_));
    };
    connect(button, &QAbstractButton::clicked, this, go);
    connect(action, &QAction::triggered, this, go);
    action->setShortcutContext(Qt::WindowShortcut);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(
        action->text(), action->shortcut().toString(QKeySequence::NativeText)));
  };
  step(ui_->PixelBack, ui_->PixelBackAction,
       [](const TRunReplay& r) { return r.Position() == 0 ? 0 : r.Position() - 1; });
  step(ui_->PixelForward, ui_->PixelForwardAction,
       [](const TRunReplay& r) { return r.Position() + 1; });
  step(ui_->SegmentBack, ui_->SegmentBackAction,
       [](const TRunReplay& r) { return r.SegmentBack(); });
  step(ui_->SegmentForward, ui_->SegmentForwardAction,
       [](const TRunReplay& r) { return r.SegmentForward(); });
  step(ui_->CurveBack, ui_->CurveBackAction, [](const TRunReplay& r) { return r.CurveBack(); });
  step(ui_->CurveForward, ui_->CurveForwardAction,
       [](const TRunReplay& r) { return r.CurveForward(); });
  step(ui_->HomeButton, ui_->HomeAction, [](const TRunReplay&) { return std::size_t(0); });
  step(ui_->EndButton, ui_->EndAction, [](const TRunReplay& r) { return r.Steps(); });
  connect(ui_->PlayButton, &QAbstractButton::clicked, this, &TReplayWindow::PlayOrPause);
  connect(ui_->PlayAction, &QAction::triggered, this, &TReplayWindow::PlayOrPause);
  ui_->PlayButton->setToolTip(
      tr("Play or pause (%1)").arg(ui_->PlayAction->shortcut().toString(QKeySequence::NativeText)));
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
    if (replay_) ListWritesOf(chosen_);  // the list's words change too
    ShowWrites();
  });

  connect(ui_->WritesBox, &QComboBox::activated, this, [this](int index) {
    const QVariant position = ui_->WritesBox->itemData(index);
    if (position.isValid()) SeekTo(position.value<std::size_t>());
  });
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
  if (!replay_) {
    if (trace != nullptr)
      notice = tr("This run cannot be replayed.");
    else
      notice =
          tr("No finished run to replay: once Start has drawn the picture, the replay "
             "shows it.");
  }
  SayWhy(notice);
  {
    const QSignalBlocker blocker(ui_->StepSlider);
    ui_->StepSlider->setRange(0, replay_ ? static_cast<int>(replay_->Steps()) : 0);
    ui_->StepSlider->setPageStep(replay_ ? std::max<int>(1, int(replay_->Steps() / 20)) : 1);
  }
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
           ui_->EndButton})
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
  ShowWrites();
}

// The run explained changed: the trace this replay reads is gone. A run that has ended is
// followed at once when the window is open.
void TReplayWindow::Follow() {
  Unload();
  if (!isVisible()) return;
  if (explanation_.Trace() == nullptr) {
    SayWhy(tr("A run is drawing: the replay follows it once it ends."));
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
  {
    const QSignalBlocker blocker(ui_->StepSlider);
    ui_->StepSlider->setValue(static_cast<int>(replay_->Position()));
  }
  if (overlay_) {
    const TRunEvent* current = replay_->Current();
    overlay_->SetMark(current != nullptr ? std::optional(MarkOf(current->Segment)) : std::nullopt);
    MarkHovered();
  }
  const QString text = ReplayStepText(*replay_, explanation_.NumberStyle());
  ui_->StepText->setPlainText(text);
  ShowWrites();
  emit PictureShown();
}

// The writes of the pixel the current step wrote, or of one clicked, in the whole run, each going
// to its event; a step that writes no pixel (a segment left out, the white raster) keeps the
// pixel chosen before.
void TReplayWindow::ShowWrites() {
  const TPixelWrite* current = replay_ ? replay_->CurrentWrite() : nullptr;
  // While playing, the pixel changes at every tick: the list waits for the pause, as a list of
  // thousands of writes (a run that never ends) would slow the player down.
  if (!replay_ || Playing())
    ListWritesOf(std::nullopt);
  else if (current != nullptr && chosen_ != QPoint(current->Column, current->Row))
    ListWritesOf(QPoint(current->Column, current->Row));
  QComboBox& box = *ui_->WritesBox;
  const QSignalBlocker blocker(&box);
  box.setCurrentIndex(replay_ ? box.findData(QVariant::fromValue(replay_->Position())) : -1);
  box.setEnabled(box.count() > 0);
}

void TReplayWindow::ListWritesOf(std::optional<QPoint> pixel) {
  chosen_ = pixel;
  QComboBox& box = *ui_->WritesBox;
  const QSignalBlocker blocker(&box);
  box.clear();
  if (!replay_ || !pixel) {
    ui_->WritesLabel->setText(tr("&Writes"));
    return;
  }
  const TRunTrace& trace = replay_->Trace();
  const std::vector<TPixelWrite>& writes = trace.Lines.Pixels;
  // The replay's positions are the trace's events: a write's is the one just after it.
  const std::size_t events = replay_->Steps();
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (writes[i].Column != pixel->x() || writes[i].Row != pixel->y()) continue;
    const std::size_t event = replay_->PositionAfterWrite(i);
    box.addItem(
        QString::fromStdString(WriteEventLine(trace, i, event, events, explanation_.NumberStyle())),
        QVariant::fromValue(event));
  }
  ui_->WritesLabel->setText(tr("&Writes to (%1, %2)").arg(pixel->x()).arg(pixel->y()));
}

void TReplayWindow::ChoosePixel(QPointF imagePoint) {
  if (!replay_ || !isVisible() || !zoomArea_) return;
  const QPoint pixel = zoomArea_->PixelAt(imagePoint);
  if (!QRect(0, 0, replay_->Raster().Width(), replay_->Raster().Height()).contains(pixel)) return;
  ListWritesOf(pixel);
  ShowWrites();
}

// A segment as the overlay marks it, with its pixels written up to the step shown.
TReplayOverlay::TMark TReplayWindow::MarkOf(std::uint32_t segmentIndex) const {
  const TRunTrace& trace = replay_->Trace();
  const TSegmentTrace& segment = trace.Lines.Segments[segmentIndex];
  TReplayOverlay::TMark mark;
  mark.P = segment.PPixel;
  mark.Q = segment.QPixel;
  mark.Walked = !segment.LeftOutBecause.has_value();
  if (segment.InSpace) {
    // An unrounded position c lands on pixel c's centre: its block spans c - 0.5 to c + 0.5.
    const auto ideal = [](TUnroundedPixel pixel) {
      return QPointF(pixel.Column + 0.5, pixel.Row + 0.5);
    };
    mark.IdealP = ideal(trace.UnroundedP(segment));
    mark.IdealQ = ideal(trace.UnroundedQ(segment));
  }
  const std::size_t shown = replay_->Current() != nullptr ? replay_->Current()->WritesAfter : 0;
  for (const TPixelWrite& write : trace.WritesOf(segmentIndex)) {
    if (static_cast<std::size_t>(&write - trace.Lines.Pixels.data()) >= shown) break;
    mark.Written.push_back({write.Column, write.Row});
  }
  return mark;
}

void TReplayWindow::Hover(std::optional<QPointF> imagePoint) {
  hovered_.reset();
  if (imagePoint && zoomArea_) hovered_ = zoomArea_->PixelAt(*imagePoint);
  MarkHovered();
}

// The segment that wrote the pixel under the mouse last, up to the step shown; none where no
// line had touched it by then.
void TReplayWindow::MarkHovered() {
  if (!overlay_) return;
  std::optional<TReplayOverlay::TMark> mark;
  if (replay_ && hovered_ && replay_->Current() != nullptr) {
    const TPixelHistory history =
        replay_->Trace().WritesTo({hovered_->x(), hovered_->y()}, replay_->Current()->WritesAfter);
    if (history.Last != nullptr) mark = MarkOf(history.Last->Segment);
  }
  overlay_->SetHovered(std::move(mark));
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
  owed_ = 0;
  player_.start();
  ui_->PlayButton->setText(tr("Pause"));
}

// The list of writes the player left empty is filled at the pause.
void TReplayWindow::Pause() {
  const bool playing = player_.isActive();
  player_.stop();
  ui_->PlayButton->setText(tr("Play"));
  if (playing) ShowWrites();
}

void TReplayWindow::Tick() {
  if (!replay_) return Pause();
  owed_ += ui_->Speed->value() * (TickMilliseconds / 1000.0);
  const auto steps = static_cast<std::size_t>(owed_);
  owed_ -= static_cast<double>(steps);
  SeekTo(replay_->Position() + steps);
  if (replay_->Position() == replay_->Steps()) Pause();
}

// Closed, the replay leaves the view showing the picture.
void TReplayWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;  // minimized with the view: the view keeps the step
  Unload();
}

}  // namespace kestrune
