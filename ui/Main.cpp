#include <QApplication>
#include <csignal>

#include "ui/AccessibleRoles.h"
#include "ui/ControlPanel.h"
#include "ui/FontSubstitute.h"

// Start-up: the control panel is created, and while it is created it creates and shows the view
// window, the program's main window. Then the panel is shown and the event loop runs until the view
// window is closed or Exit ends the process.
int main(int argc, char* argv[]) {
  // A picture saved beyond the file-size limit is a failed save, reported as any other, rather
  // than the end of the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  // Only closing the view window ends the program; closing the panel merely hides it.
  application.setQuitOnLastWindowClosed(false);
  kestrune::SubstituteMsSansSerif();
  kestrune::InstallAccessibleRoles();

  kestrune::TControl_Panel panel;
  panel.show();
  return application.exec();
}
