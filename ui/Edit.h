#pragma once

#include <QLineEdit>
#include <QString>

namespace kestrune {

// The control panel's edit box.
//
// Exited() is emitted every time the box hands the input focus to another control of its window,
// whether or not the text changed; QLineEdit::editingFinished stays silent when it did not. Focus
// that leaves with the whole window (another window activated) or for a popup menu is not an exit:
// the box still holds the window's focus and gets it back.
//
// A box can be marked as holding text that is not a number: the text turns to a warning colour and
// a tooltip says which value was used instead. Screen readers read the box's accessible
// description, which Qt offers in place of the tooltip, so while the box is marked the warning
// leads that description too. The mark lasts until the text is changed.
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr);

  // Makes the box one that only the program writes, with SetComputedText. Qt offers a disabled
  // box's text to assistive technology as editable; text that reaches it by that or any other
  // route is put back at once.
  void MakeComputed();
  // Writes a computed box.
  void SetComputedText(const QString& text);

  void MarkNotANumber(double valueUsed);
  void ClearMark();
  bool IsMarked() const { return marked_; }

  static QColor WarningColour();

 signals:
  void Exited();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool computed_ = false;
  QString computedText_;
  bool marked_ = false;
  // The accessible description the box had before it was marked.
  QString plainDescription_;
};

}  // namespace kestrune
