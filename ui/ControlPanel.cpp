#include "ui/ControlPanel.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/Extended.h"
#include "picture/PictureSettings.h"
#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "plot/RunTrace.h"
#include "text/DecimalSum.h"
#include "text/FixedPointText.h"
#include "text/NumberReader.h"
#include "ui/Draw3D.h"
#include "ui/Edit.h"
#include "ui/Image.h"
#include "ui/PictureActions.h"
#include "ui/RunExplanation.h"
#include "ui/TurnKeys.h"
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

void TControl_Panel::Report(const QString& text) {
  reportShown_ = true;
  const auto reportDismissed = qScopeGuard([this] { reportShown_ = false; });
  errorReport_(text);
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
    boxes_[i]->setAccessibleName(Shown(EntryAccessibleName(entry)));
    boxes_[i]->setAccessibleDescription(Shown(EntryDescription(entry)));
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
  for (TEdit* box : {ui_->EditX1, ui_->EditX2, ui_->EditY1})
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
                 .report = [this](const QString& why) { Report(why); }});
}

// The boxes outlive this body, and the view is gone before they are: no exit of theirs may reach
// SetY2 while the window is taken down.
TControl_Panel::~TControl_Panel() {
  for (TEdit* box : {ui_->EditX1, ui_->EditX2, ui_->EditY1})
    disconnect(box, nullptr, this, nullptr);
}

void TControl_Panel::SetErrorReport(TErrorReport report) { errorReport_ = std::move(report); }

void TControl_Panel::SetNoticeReport(TErrorReport report) { noticeReport_ = std::move(report); }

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
  QString why;
  const std::optional<TPictureSettings> settings = TSettingsOpener::Read(fileName, why);
  if (!settings) {
    Report(why);
    return false;
  }
  ShowSettings(*settings);
  const QString notice = TSettingsOpener::Notice(
      *settings, draw3D_->Image().Raster().size(),
      [this](double x1, double x2, double y1) { return ViewShapeY2(x1, x2, y1); });
  if (!notice.isEmpty()) {
    reportShown_ = true;
    const auto noticeDismissed = qScopeGuard([this] { reportShown_ = false; });
    noticeReport_(notice);
  }
  return true;
}

// EditY2 takes no typing: it is written as SetY2 writes it.
void TControl_Panel::ShowSettings(const TPictureSettings& settings) {
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i) {
    const QString text =
        QString::fromStdString(EntryText(settings.Entries.*RunEntryTable[i].Field));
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
  if (reportShown_ || runsInProgress_ == MaxNestedRuns) return;
  TakeFocusToStart();
  // The view explains the picture once the runs that drew it have ended; a Start while a run
  // draws records into the same trace.
  if (runsInProgress_ == 0) draw3D_->Explanation().Forget();
  ++runsInProgress_;
  const auto runEnded = qScopeGuard([this] {
    if (--runsInProgress_ > 0) return;
    draw3D_->Explanation().SetRun(lastEntries_);
  });
  Guarded([this] {
    // However the run ends, the view shows the raster as it stands before a fault is reported.
    const auto shown = qScopeGuard([this] { draw3D_->RepaintView(); });
    Plocha();
  });
}

// A mouse click gives Start the focus before it presses it, and leaving the box runs SetY2. Other
// routes press Start with the focus still in the box, so the focus is moved here. In a window that
// is not active Qt only notes the new focus and the box gets no exit, so SetY2 is run directly.
void TControl_Panel::TakeFocusToStart() {
  QWidget* focus = focusWidget();
  if (focus != ui_->EditX1 && focus != ui_->EditX2 && focus != ui_->EditY1) return;
  const int runsBefore = setY2Runs_;
  ui_->Start_Button->setFocus(Qt::OtherFocusReason);
  if (setY2Runs_ == runsBefore) Guarded([this] { SetY2(); });
}

void TControl_Panel::Plocha() {
  TRunEntries entries;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
    entries.*RunEntryTable[i].Field = ReadBox(*boxes_[i]);
  lastEntries_ = entries;
  // The run that draws is the run recorded: the recorder rides on its walks.
  RecordRun(draw3D_->State(), entries, *draw3D_, draw3D_->Explanation().Recording());
}

void TControl_Panel::SetY2() {
  ++setY2Runs_;
  TDrawState& state = draw3D_->State();
  state.X1 = StoreReal(ReadBox(*ui_->EditX1));
  state.X2 = StoreReal(ReadBox(*ui_->EditX2));
  state.Y1 = StoreReal(ReadBox(*ui_->EditY1));
  state.Y2 = ViewShapeY2(state.X1, state.X2, state.Y1);
  ui_->EditY2->SetComputedText(QString::fromStdString(FixedPointText(state.Y2)));
}

// The y limit that keeps the shape of the view's client area as it is now.
double TControl_Panel::ViewShapeY2(double x1, double x2, double y1) const {
  return kestrune::ViewShapeY2(x1, x2, y1, draw3D_->ClientWidth(), draw3D_->ClientHeight());
}

// Ends the program at once, in the middle of a run too: nothing after this is handled, and no
// window or object is torn down on the way out.
void TControl_Panel::Exit() {
  draw3D_->hide();
  std::fflush(nullptr);
  std::_Exit(0);
}

Extended TControl_Panel::ReadBox(TEdit& box) {
  const TNumberReading reading = ReadNumber(box.text().toStdString());
  const double stored = static_cast<double>(reading.Value);
  if (reading.Valid) {
    box.ClearMark();
  } else if (std::isfinite(stored)) {
    // A value beyond the double range is used nowhere: storing it overflows.
    box.MarkNotANumber(stored);
  }
  return reading.Value;
}

}  // namespace kestrune
