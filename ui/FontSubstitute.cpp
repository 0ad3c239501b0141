/*
 * Adds an entry to Qt's substitution table, which Qt consults for a missing family.
 */
#include "ui/FontSubstitute.h"

#include <QFont>
#include <QString>

namespace kestrune {

void SubstituteMsSansSerif() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                            QStringLiteral("Liberation Sans Narrow"));
}

}  // namespace kestrune
