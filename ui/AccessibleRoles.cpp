/*
 * Hands Qt a factory that picks a role by the object's class and wraps the widget in a new
 * interface carrying it.
 */
#include "ui/AccessibleRoles.h"

#include <QAccessibleWidget>

#include "ui/ControlPanel.h"
#include "ui/Draw3D.h"
#include "ui/Image.h"
#include "ui/ReplayWindow.h"

namespace kestrune {

namespace {

QAccessibleInterface* AccessibleRole(const QString&, QObject* object) {
  // The cast matches subclasses too, so the class name Qt passes goes unused.
  if (auto* image = qobject_cast<TImage*>(object))
    return new QAccessibleWidget(image, QAccessible::Graphic);
  if (auto* panel = qobject_cast<TControl_Panel*>(object))
    return new QAccessibleWidget(panel, QAccessible::Window);
  if (auto* view = qobject_cast<TDraw3D*>(object))
    return new QAccessibleWidget(view, QAccessible::Window);
  if (auto* replay = qobject_cast<TReplayWindow*>(object))
    return new QAccessibleWidget(replay, QAccessible::Window);
  // Null makes Qt try its other factories, so other widgets keep their usual roles.
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  // The initialiser runs only on the first call.
  static const bool installed = [] {
    QAccessible::installFactory(AccessibleRole);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace kestrune
