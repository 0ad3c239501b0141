#include "ui/ReplayWritesList.h"

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QSignalBlocker>
#include <QStandardItem>
#include <QStandardItemModel>
#include <vector>

#include "plot/RunReplay.h"

namespace kestrune {

TReplayWritesList::TReplayWritesList(QLabel& label, QComboBox& box)
    : QObject(&box), label_(label), box_(box) {
  connect(&box_, &QComboBox::activated, this, [this](int index) {
    const QVariant position = box_.itemData(index);
    if (position.isValid()) emit GoTo(position.value<std::size_t>());
  });
}

void TReplayWritesList::Follow(const TRunReplay* replay, bool playing, TNumberStyle style) {
  const TPixelWrite* current = replay ? replay->CurrentWrite() : nullptr;
  if (!replay || playing)
    List(replay, std::nullopt, style);
  else if (current != nullptr && chosen_ != QPoint(current->Column, current->Row))
    List(replay, QPoint(current->Column, current->Row), style);
  Select(replay);
}

void TReplayWritesList::Choose(const TRunReplay& replay, QPoint pixel, TNumberStyle style) {
  List(&replay, pixel, style);
  Select(&replay);
}

void TReplayWritesList::Reword(const TRunReplay* replay, TNumberStyle style) {
  if (replay) List(replay, chosen_, style);
  Select(replay);
}

// A pixel of a family that never ends has thousands of writes: the items go into a model of
// their own, which the box takes whole, rather than one by one into a box that answers each.
void TReplayWritesList::List(const TRunReplay* replay, std::optional<QPoint> pixel,
                             TNumberStyle style) {
  chosen_ = pixel;
  auto* model = new QStandardItemModel(&box_);
  if (replay && pixel) {
    const std::vector<TWordLine> lines = WriteListLines(*replay, {pixel->x(), pixel->y()}, style);
    QList<QStandardItem*> items;
    items.reserve(static_cast<qsizetype>(lines.size()));
    for (const TWordLine& line : lines) {
      auto* item = new QStandardItem(QString::fromStdString(line.Text));
      item->setData(QVariant::fromValue(line.Event), Qt::UserRole);
      item->setEditable(false);
      items.append(item);
    }
    model->appendColumn(items);
    label_.setText(tr("&Writes to (%1, %2)").arg(pixel->x()).arg(pixel->y()));
  } else {
    label_.setText(tr("&Writes"));
  }
  // The box deletes the model it had, which is its child.
  const QSignalBlocker blocker(&box_);
  box_.setModel(model);
}

void TReplayWritesList::Select(const TRunReplay* replay) {
  const QSignalBlocker blocker(&box_);
  box_.setCurrentIndex(replay ? box_.findData(QVariant::fromValue(replay->Position())) : -1);
  box_.setEnabled(box_.count() > 0);
}

}  // namespace kestrune
