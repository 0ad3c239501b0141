#pragma once

namespace kestrune {

// Tells assistive technology what the program's own widgets are. Qt takes any widget class it does
// not know for a bare client area, which screen readers pass over: the two windows are told as
// windows, and the view's image as a picture.
//
// Installs once per process; every window calls it before building its controls, so that no
// widget is described before the roles are known.
void InstallAccessibleRoles();

}  // namespace kestrune
