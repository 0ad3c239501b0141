#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class QWidget;

namespace kestrune {

// Open settings…: the question for a picture file. The session (session/Session.h) reads the
// settings from the file the user names and says what the view would draw otherwise than that
// picture.
//
// It owns the file dialog (and its stand-in for tests). It never touches the boxes, the drawing
// state or a run: the control panel shows what the session reads, as if typed, and reports what
// it says.
class TSettingsOpener {
  Q_DECLARE_TR_FUNCTIONS(TSettingsOpener)

 public:
  // Stands in for the file dialog, for tests.
  void SetFileQuestion(std::function<QString()> question) { fileQuestion_ = std::move(question); }
  // The file the user picks in a dialog over `parent`; empty when none is picked.
  QString AskForFile(QWidget& parent) const;

 private:
  std::function<QString()> fileQuestion_;
};

}  // namespace kestrune
