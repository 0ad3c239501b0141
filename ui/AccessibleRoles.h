#pragma once

namespace kestrune {

// Tells assistive technology what the program's own widgets are. Qt takes any widget class it does
// not know for a bare client area, which screen readers pass over: the three windows are told as
// windows, and the view's image as a picture.
//
// Start-up installs it before any window is built, so that no widget is described before the roles
// are known; a second call does nothing.
void InstallAccessibleRoles();

}  // namespace kestrune
