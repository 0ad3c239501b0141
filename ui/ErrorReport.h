#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kestrune {

// How a fault that ended a handler is reported. The text is the fault's own, followed by a full
// stop ("Floating point overflow.").
using TErrorReport = std::function<void(const QString& text)>;

// The program's own report: an application-modal message box with a stop icon and one OK button,
// captioned with the application's title, the program file's name. It returns once it is
// dismissed; the program's windows take no input until then.
void ShowErrorReport(const QString& text);

// The same for a notice that is no fault: a message box with an information icon.
void ShowNotice(const QString& text);

// The same for a request that cannot be done, such as a turn that cannot be worked, which is no
// arithmetic fault of a run: a message box with a warning icon.
void ShowWarning(const QString& text);

// A report of a window's own, "cannot write ...": the same message box over `parent`, captioned
// with the parent's title.
void ShowErrorReportOver(QWidget& parent, const QString& text);

// A report's text as a message box shows it, a sentence that begins with a capital
// (text/Sentence.h, as the page shows it). Every message box of the program shows its text
// through this.
QString AsSentence(const QString& text);

}  // namespace kestrune
