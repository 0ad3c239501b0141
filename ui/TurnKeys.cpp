/*
 * Turns a key press into an edit of an angle's box and a press of Start. The constructor ties each
 * shortcut to a box and a number of steps, and they all end in Turn, which either writes the new
 * text and clicks, or reports and leaves the box alone.
 */
#include "ui/TurnKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "text/AngleTurn.h"
#include "ui/Edit.h"

namespace kestrune {

TTurnKeys::TTurnKeys(QWidget& panel, QWidget& view, TPanelParts parts)
    : QObject(&panel),
      parts_(std::move(parts)),
      step_(QSettings(QStringLiteral("Kestrune"), QStringLiteral("kestrune"))
                .value(QStringLiteral("view/turnStep"), QString::fromLatin1(DefaultTurnStep))
                .toString()) {
  const struct {
    QKeyCombination key;
    TEdit* box;
    int steps;
    TTurn turn;
  } turns[] = {
      {Qt::ALT | Qt::Key_Right, &parts_.alfa, TurnSteps(TTurn::Right), TTurn::Right},
      {Qt::ALT | Qt::Key_Left, &parts_.alfa, TurnSteps(TTurn::Left), TTurn::Left},
      {Qt::ALT | Qt::Key_Up, &parts_.beta, TurnSteps(TTurn::Up), TTurn::Up},
      {Qt::ALT | Qt::Key_Down, &parts_.beta, TurnSteps(TTurn::Down), TTurn::Down},
  };
  for (const auto& turn : turns) {
    auto* action = new QAction(QString::fromUtf8(TurnName(turn.turn)), this);
    action->setShortcut(QKeySequence(turn.key));
    action->setShortcutContext(Qt::WindowShortcut);
    // The box pointer and steps are copied into the lambda because the table ends with the
    // constructor; the box itself must outlive the action.
    connect(action, &QAction::triggered, this,
            [this, box = turn.box, steps = turn.steps] { Turn(*box, steps); });
    // One action sits on both widgets, so the shortcut works in whichever window is active.
    panel.addAction(action);
    view.addAction(action);
  }
}

void TTurnKeys::Turn(TEdit& box, int steps) {
  if (!parts_.takesInput()) return;
  const TAngleTurn turn =
      TurnAngle(box.text().toStdString(), step_.toStdString(), steps, DefaultTurnStep);
  if (turn.Text.empty()) {
    // The row found is used directly, so the box's object name must equal a BoxName in the table.
    const TRunEntry& entry = *std::find_if(
        RunEntryTable.begin(), RunEntryTable.end(),
        [&box](const TRunEntry& row) { return box.objectName() == QLatin1String(row.BoxName); });
    parts_.report(QString::fromStdString(CannotTurnLine(entry, turn.Why)));
    return;
  }
  // The text goes in before the click, which emits its signal at once.
  box.setText(QString::fromStdString(turn.Text));
  parts_.start.click();
}

}  // namespace kestrune
