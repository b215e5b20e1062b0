/*
 * Passes the base window its settings, title and help page; all behaviour is inherited.
 */
#include "analyses/spatial/mstUnit.h"

namespace lumo {

TmstForm::TmstForm(QWidget* owner)
    : Tdistancepatternform(owner, {true, 0.125, 10, "m(d)", true}, QStringLiteral("mstForm"),
                           QStringLiteral("Minimal Spanning Tree analysis"), QStringLiteral("minspan.html")) {
}

}  // namespace lumo
