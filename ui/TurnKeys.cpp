/*
 * Turns an angle from the keyboard: a shortcut's action calls Turn, which has the session work out
 * new text from the box's text and the stored step, writes it back and clicks Start. Without new
 * text the reason is reported, and neither the box nor Start is touched.
 */
#include "ui/TurnKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QSettings>
#include <QWidget>
#include <utility>

#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "session/Session.h"
#include "ui/Edit.h"

namespace kestrune {

TTurnKeys::TTurnKeys(QWidget& panel, QWidget& view, TPanelParts parts)
    : QObject(&panel),
      parts_(std::move(parts)),
      step_(QSettings(QStringLiteral("Kestrune"), QStringLiteral("kestrune"))
                .value(QStringLiteral("view/turnStep"),
                       QString::fromLatin1(DefaultTurnStep.data(),
                                           static_cast<qsizetype>(DefaultTurnStep.size())))
                .toString()
                .toStdString()) {
  const struct {
    QKeyCombination key;
    TTurn turn;
  } turns[] = {
      {Qt::ALT | Qt::Key_Right, TTurn::Right},
      {Qt::ALT | Qt::Key_Left, TTurn::Left},
      {Qt::ALT | Qt::Key_Up, TTurn::Up},
      {Qt::ALT | Qt::Key_Down, TTurn::Down},
  };
  for (const auto& turn : turns) {
    auto* action = new QAction(QString::fromUtf8(TurnName(turn.turn)), this);
    action->setShortcut(QKeySequence(turn.key));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, which = turn.turn] { Turn(which); });
    // Both widgets share the one action, so its shortcut works while the window of either is
    // active.
    panel.addAction(action);
    view.addAction(action);
  }
}

TEdit& TTurnKeys::Box(TTurn turn) const {
  // The entries are told apart by address, not by content; a turn of any entry but alfa's goes to
  // beta.
  return &TurnedEntry(turn) == FindRunEntry("alfa") ? parts_.alfa : parts_.beta;
}

void TTurnKeys::Turn(TTurn turn) {
  if (!parts_.takesInput()) return;
  TEdit& box = Box(turn);
  const TTurnAnswer answer = TSession::Turn(turn, box.text().toStdString(), step_);
  if (answer.Text.empty()) {
    parts_.report(QString::fromStdString(answer.Why));
    return;
  }
  // The text goes in before the click, so that what Start sets off finds the turned angle.
  box.setText(QString::fromStdString(answer.Text));
  parts_.start.click();
}

}  // namespace kestrune
