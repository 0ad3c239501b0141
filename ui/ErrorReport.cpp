#include "ui/ErrorReport.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kestrune {

namespace {

void ShowMessage(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void ShowErrorReport(const QString& text) { ShowMessage(QMessageBox::Critical, text); }

void ShowNotice(const QString& text) { ShowMessage(QMessageBox::Information, text); }

}  // namespace kestrune
