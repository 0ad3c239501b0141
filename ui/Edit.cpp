#include "ui/Edit.h"

#include <QFocusEvent>
#include <QPalette>
#include <string>

#include "plot/PanelWords.h"

namespace kestrune {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& newText) {
    if (computed_ && newText != computedText_) {
      setText(computedText_);
      return;
    }
    ClearMark();
  });
}

void TEdit::MakeComputed() {
  computed_ = true;
  computedText_ = text();
  setReadOnly(true);
}

// Qt tells assistive technology of the new text, as it does for every box; unchanged text is
// not written again, so that nothing is told of it.
void TEdit::SetComputedText(const QString& newText) {
  if (newText == text()) return;
  computedText_ = newText;
  setText(newText);
}

QColor TEdit::WarningColour() { return QColor(0xc0, 0x00, 0x00); }

void TEdit::MarkNotANumber(double valueUsed) {
  QPalette warningPalette = palette();
  warningPalette.setColor(QPalette::Text, WarningColour());
  setPalette(warningPalette);
  const QString warning =
      QString::fromStdString(NotANumberWarning(text().toStdString(), valueUsed));
  setToolTip(warning);
  // A box marked again keeps the description it had before the first mark.
  if (!marked_) plainDescription_ = accessibleDescription();
  setAccessibleDescription(
      plainDescription_.isEmpty() ? warning : warning + QLatin1Char(' ') + plainDescription_);
  marked_ = true;
}

void TEdit::ClearMark() {
  if (!marked_) return;
  setPalette(QPalette());
  setToolTip(QString());
  setAccessibleDescription(plainDescription_);
  marked_ = false;
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
    emit Exited();
}

}  // namespace kestrune
