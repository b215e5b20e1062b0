/*
 * Sets up the shared distance window for pair distances, binned up to half the study rectangle's
 * diagonal.
 */
#include "analyses/spatial/corrlengthUnit.h"

namespace lumo {

TcorrlengthForm::TcorrlengthForm(QWidget* owner)
    : Tdistancepatternform(owner, {false, 0.5, 100, "f(d)", false}, QStringLiteral("corrlengthForm"),
                           QStringLiteral("Correlation length analysis"), QStringLiteral("corrlength.html")) {
}

}  // namespace lumo
