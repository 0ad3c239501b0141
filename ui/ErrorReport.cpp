#include "ui/ErrorReport.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kestrune {

void ShowErrorReport(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace kestrune
