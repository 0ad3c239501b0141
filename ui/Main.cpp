#include <QApplication>

#include "ui/AccessibleRoles.h"
#include "ui/ControlPanel.h"
#include "ui/FontSubstitute.h"

// Start-up: the control panel is created, and while it is created it creates and shows the view
// window, the program's main window. Then the panel is shown and the event loop runs until the view
// window is closed or Exit ends the process.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Only closing the view window ends the program; closing the panel merely hides it.
  application.setQuitOnLastWindowClosed(false);
  kestrune::SubstituteMsSansSerif();
  kestrune::InstallAccessibleRoles();

  kestrune::TControl_Panel panel;
  panel.show();
  return application.exec();
}
