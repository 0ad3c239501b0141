#include "ui/ControlPanel.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/Extended.h"
#include "picture/PictureSettings.h"
#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "plot/RunTrace.h"
#include "session/DragTurn.h"
#include "session/Session.h"
#include "ui/Draw3D.h"
#include "ui/Edit.h"
#include "ui/Image.h"
#include "ui/PictureActions.h"
#include "ui/RunExplanation.h"
#include "ui/TurnKeys.h"
#include "ui/ZoomArea.h"
#include "ui_ControlPanel.h"

namespace kestrune {

// An arithmetic fault, or any other error the handler raises, ends it where it happens; what it
// did up to there stays done.
template <typename Handler>
void TControl_Panel::Guarded(Handler handler) {
  try {
    handler();
  } catch (const std::exception& fault) {
    Report(QString::fromUtf8(fault.what()) + QLatin1Char('.'));
  }
}

void TControl_Panel::Report(const QString& text) { Report(errorReport_, text); }

void TControl_Panel::Report(const TErrorReport& report, const QString& text) {
  reportShown_ = true;
  const auto reportDismissed = qScopeGuard([this] { reportShown_ = false; });
  report(text);
}

namespace {

QString Shown(std::string_view words) {
  return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

}  // namespace

TControl_Panel::TControl_Panel(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::Control_Panel>()) {
  ui_->setupUi(this);
  // The description's position; Qt takes only the client size from it.
  move(198, 6);

  // Start reads the boxes that RunEntryTable names: an entry needs its row there and its box in
  // the description, nothing here. The table, which the renderer and the entries' defaults read
  // too, gives each box its initial text and the label whose buddy it is its words, and the
  // panel's words (plot/PanelWords, which the web page shows too) give the box's name and
  // description for assistive technology and the columns their headings; the description gives
  // them their places, fonts and tab order.
  const QList<QLabel*> labels = findChildren<QLabel*>();
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i) {
    const TRunEntry& entry = RunEntryTable[i];
    boxes_[i] = findChild<TEdit*>(QString::fromLatin1(entry.BoxName));
    if (boxes_[i] == nullptr)
      qFatal("Control_Panel has no edit box %s for an entry", entry.BoxName);
    boxes_[i]->setText(QString::fromLatin1(entry.InitialText));
    boxes_[i]->setAccessibleName(QString::fromUtf8(entry.AccessibleName));
    boxes_[i]->setAccessibleDescription(QString::fromUtf8(entry.Description));
    for (QLabel* label : labels) {
      if (label->buddy() == boxes_[i]) label->setText(QString::fromUtf8(entry.Label));
    }
  }
  ui_->StaticText10->setText(Shown(ColumnHeading(TPanelColumn::Projection)));
  ui_->StaticText14->setText(Shown(ColumnHeading(TPanelColumn::Scale)));
  ui_->StaticText1->setText(Shown(ColumnHeading(TPanelColumn::ParametersLimits)));
  ui_->EditY2->MakeComputed();
  connect(ui_->Start_Button, &QPushButton::clicked, this, &TControl_Panel::Start);
  connect(ui_->Exit_Button, &QPushButton::clicked, this, &TControl_Panel::Exit);
  for (TEdit* box : Y2Sources())
    connect(box, &TEdit::Exited, this, [this] { Guarded([this] { SetY2(); }); });

  SetDraw3D();
  // The view's picture can be saved, and its settings copied, from this window too; Open
  // settings… works in both windows and in the view's menu.
  draw3D_->Actions().OfferIn(*this);
  draw3D_->Actions().SetOpenSettings([this] { OpenSettings(); });
  // The turn keys work in both windows, as Save does.
  new TTurnKeys(*this, *draw3D_,
                {.alfa = *ui_->EditAlfa,
                 .beta = *ui_->EditBeta,
                 .start = *ui_->Start_Button,
                 .takesInput = [this] { return !reportShown_; },
                 .report = [this](const QString& why) { Report(warningReport_, why); }});
  connect(&draw3D_->ZoomArea(), &TZoomArea::TurnDragged, this, &TControl_Panel::DragTurnTo);
  connect(&draw3D_->ZoomArea(), &TZoomArea::TurnDragEnded, this, &TControl_Panel::EndDragTurn);
}

// The boxes outlive this body, and the view is gone before they are: no exit of theirs may reach
// SetY2 while the window is taken down.
TControl_Panel::~TControl_Panel() {
  for (TEdit* box : Y2Sources()) disconnect(box, nullptr, this, nullptr);
}

std::vector<TEdit*> TControl_Panel::Y2Sources() const {
  std::vector<TEdit*> sources;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
    if (RunEntryTable[i].SetsY2OnLeaving) sources.push_back(boxes_[i]);
  return sources;
}

void TControl_Panel::SetErrorReport(TErrorReport report) { errorReport_ = std::move(report); }

void TControl_Panel::SetNoticeReport(TErrorReport report) { noticeReport_ = std::move(report); }

void TControl_Panel::SetWarningReport(TErrorReport report) { warningReport_ = std::move(report); }

void TControl_Panel::SetSettingsFileQuestion(std::function<QString()> question) {
  settingsOpener_.SetFileQuestion(std::move(question));
}

void TControl_Panel::OpenSettings() {
  if (reportShown_) return;
  QWidget* window = QApplication::activeWindow();
  const QString fileName = settingsOpener_.AskForFile(window != nullptr ? *window : *this);
  if (!fileName.isEmpty()) OpenSettingsFrom(fileName);
}

bool TControl_Panel::OpenSettingsFrom(const QString& fileName) {
  const QSize raster = draw3D_->Image().Raster().size();
  const TOpenedSettings opened = TSession::OpenSettingsFile(
      QFile::encodeName(fileName).toStdString(),
      {raster.width(), raster.height(), draw3D_->ClientWidth(), draw3D_->ClientHeight()});
  if (!opened.Texts) {
    Report(QString::fromStdString(opened.Why));
    return false;
  }
  ShowSettings(*opened.Texts);
  const QString notice = QString::fromStdString(opened.Notice);
  if (!notice.isEmpty()) Report(noticeReport_, notice);
  return true;
}

// EditY2 takes no typing: it is written as SetY2 writes it.
void TControl_Panel::ShowSettings(const TBoxTexts& texts) {
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i) {
    const QString text = QString::fromStdString(texts[i]);
    if (boxes_[i] == ui_->EditY2)
      boxes_[i]->SetComputedText(text);
    else
      boxes_[i]->setText(text);
  }
}

void TControl_Panel::SetDraw3D() {
  draw3D_ = std::make_unique<TDraw3D>();
  draw3D_->setWindowTitle(QStringLiteral("Kestrune"));
  draw3D_->resize(500, 500);
  draw3D_->State().SetImageSize(500, 500);
  draw3D_->State().ClearImage(255, 255, 255);
  draw3D_->move(200, 150);
  draw3D_->show();
}

// A click on Start, or a press by any other route: the keyboard, or an assistive technology's
// action, which leaves the focus where it was.
void TControl_Panel::Start() {
  if (reportShown_ || !draw3D_->Explanation().Session().CanStart()) return;
  TakeFocusToStart();
  Guarded([this] {
    const std::string fault = Plocha();
    if (!fault.empty()) Report(QString::fromStdString(fault));
  });
}

// A mouse click gives Start the focus before it presses it, and leaving the box runs SetY2. Other
// routes press Start with the focus still in the box, so the focus is moved here. In a window that
// is not active Qt only notes the new focus and the box gets no exit, so SetY2 is run directly.
void TControl_Panel::TakeFocusToStart() {
  QWidget* focus = focusWidget();
  const std::vector<TEdit*> sources = Y2Sources();
  if (std::find(sources.begin(), sources.end(), focus) == sources.end()) return;
  const int runsBefore = setY2Runs_;
  ui_->Start_Button->setFocus(Qt::OtherFocusReason);
  if (setY2Runs_ == runsBefore) Guarded([this] { SetY2(); });
}

// The session records the run that draws: the recorder rides on its walks. Events run after
// every curve, and a Start among them draws its run on top of this one, to its end, before this
// one goes on.
std::string TControl_Panel::Plocha() {
  TRunEntries entries;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
    entries.*RunEntryTable[i].Field = ReadBox(*boxes_[i]);
  TRunExplanation& explanation = draw3D_->Explanation();
  if (!explanation.Start(entries)) return {};
  TStepAnswer step;
  while ((step = explanation.Step()).State == TRunState::Drawing) draw3D_->ProcessEvents();
  // However the run ends, the view shows the raster as it stands before a fault is reported.
  draw3D_->RepaintView();
  // A drag that moved on, or ended, while runs drew has its frame drawn, or its fault reported,
  // once the event loop is back where no run holds it: a Start from here would nest inside the
  // run that called this one.
  if ((dragFramePending_ || !dragFault_.empty()) && !drawingDragFrames_ &&
      explanation.Session().RunsInProgress() == 0)
    QTimer::singleShot(0, this, &TControl_Panel::DrawDragFrames);
  return step.State == TRunState::Faulted ? step.Fault : std::string();
}

// The angles are worked from the texts the boxes held when the drag began, so that a drag back to
// where it began shows them again as they were. The boxes follow the pointer at once; the picture
// follows as fast as runs draw, the latest angles winning.
void TControl_Panel::DragTurnTo(QPoint offset) {
  if (reportShown_) return;
  if (!dragTurn_)
    dragTurn_ =
        TDragTurnStart{ui_->EditAlfa->text().toStdString(), ui_->EditBeta->text().toStdString()};
  if (dragTurn_->Stopped) return;
  const TDragTurn turned = DragTurn(dragTurn_->Alfa, dragTurn_->Beta, offset.x(), offset.y());
  if (!turned.Why.empty()) {
    dragTurn_->Stopped = true;
    Report(warningReport_, QString::fromStdString(turned.Why));
    return;
  }
  const QString alfa = QString::fromStdString(turned.AlfaText);
  const QString beta = QString::fromStdString(turned.BetaText);
  if (alfa == ui_->EditAlfa->text() && beta == ui_->EditBeta->text()) return;
  ui_->EditAlfa->setText(alfa);
  ui_->EditBeta->setText(beta);
  dragFramePending_ = true;
  DrawDragFrames();
}

void TControl_Panel::EndDragTurn() {
  dragTurn_.reset();
  DrawDragFrames();
}

// Frames follow one another as fast as they draw, each one a Start with the angles the boxes
// show when it begins. A frame that faults leaves the picture drawn up to the fault until the next
// one; only the last frame's fault is reported, once, when the drag has ended: it is the picture
// left shown.
void TControl_Panel::DrawDragFrames() {
  if (drawingDragFrames_ || draw3D_->Explanation().Session().RunsInProgress() > 0) return;
  {
    drawingDragFrames_ = true;
    const auto framesDrawn = qScopeGuard([this] { drawingDragFrames_ = false; });
    while (dragFramePending_ && !reportShown_) {
      dragFramePending_ = false;
      dragFault_ = DragFrame();
    }
  }
  ReportDragFault();
}

std::string TControl_Panel::DragFrame() {
  if (reportShown_ || !draw3D_->Explanation().Session().CanStart()) return {};
  TakeFocusToStart();
  try {
    return Plocha();
  } catch (const std::exception& fault) {
    return std::string(fault.what()) + '.';
  }
}

void TControl_Panel::ReportDragFault() {
  if (dragTurn_ || dragFramePending_ || drawingDragFrames_ || dragFault_.empty() ||
      draw3D_->Explanation().Session().RunsInProgress() > 0)
    return;
  const QString fault = QString::fromStdString(dragFault_);
  dragFault_.clear();
  Report(fault);
}

// The y limit that keeps the shape of the view's client area as it is now.
void TControl_Panel::SetY2() {
  ++setY2Runs_;
  const TLeftBox left = draw3D_->Explanation().Session().LeaveBox(
      ui_->EditX1->text().toStdString(), ui_->EditX2->text().toStdString(),
      ui_->EditY1->text().toStdString(), draw3D_->ClientWidth(), draw3D_->ClientHeight());
  // The boxes read, in the order they are read: x from, x to, y from.
  const std::vector<TEdit*> read = Y2Sources();
  for (std::size_t i = 0; i < left.Read.size(); ++i) Mark(*read[i], left.Read[i]);
  if (!left.Fault.empty()) {
    Report(QString::fromStdString(left.Fault));
    return;
  }
  ui_->EditY2->SetComputedText(QString::fromStdString(left.Y2Text));
}

// Ends the program at once, in the middle of a run too: nothing after this is handled, and no
// window or object is torn down on the way out.
void TControl_Panel::Exit() {
  draw3D_->hide();
  std::fflush(nullptr);
  std::_Exit(0);
}

Extended TControl_Panel::ReadBox(TEdit& box) {
  const TBoxReading reading = kestrune::ReadBox(box.text().toStdString());
  Mark(box, reading);
  return reading.Value;
}

void TControl_Panel::Mark(TEdit& box, const TBoxReading& reading) {
  if (reading.Mark == TBoxMark::Clear)
    box.ClearMark();
  else if (reading.Mark == TBoxMark::Set)
    box.MarkNotANumber(static_cast<double>(reading.Value));
}

}  // namespace kestrune
