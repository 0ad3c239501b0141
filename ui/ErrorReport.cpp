/*
 * Shows the program's messages as modal boxes: each public report picks an icon, a caption and
 * perhaps a parent, then hands over to one helper that turns the text into a sentence and waits
 * for OK.
 */
#include "ui/ErrorReport.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "text/Sentence.h"

namespace kestrune {

namespace {

void ShowMessage(QMessageBox::Icon icon, const QString& caption, const QString& text,
                 QWidget* parent = nullptr) {
  QMessageBox box(icon, caption, AsSentence(text), QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void ShowErrorReport(const QString& text) {
  ShowMessage(QMessageBox::Critical, QCoreApplication::applicationName(), text);
}

void ShowNotice(const QString& text) {
  ShowMessage(QMessageBox::Information, QCoreApplication::applicationName(), text);
}

void ShowWarning(const QString& text) {
  ShowMessage(QMessageBox::Warning, QCoreApplication::applicationName(), text);
}

void ShowErrorReportOver(QWidget& parent, const QString& text) {
  ShowMessage(QMessageBox::Critical, parent.windowTitle(), text, &parent);
}

QString AsSentence(const QString& text) {
  // The std::string argument selects the overload from text/Sentence.h, so this does not call
  // itself. The text travels as UTF-8 both ways.
  return QString::fromStdString(kestrune::AsSentence(text.toStdString()));
}

}  // namespace kestrune
