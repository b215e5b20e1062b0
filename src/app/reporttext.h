// The report markup of the command windows ("<b>", "<br>", "<ind x=100>", "<font color=...>", ...) as
// plain text for the clipboard and the test tools.
#pragma once

#include <QString>

namespace lumo {

// One pass over the markup: "<br>" (exactly, lower case) becomes CR LF, a tag starting "<ind" a tab,
// every other tag is dropped; then "&lt;" in any letter case becomes "<". No other entity is decoded.
// A "<" with no ">" after it is kept as text, with the rest of the text.
QString richtexttoplain(const QString& text);

// The index of the ">" that ends the tag opened by the "<" at text[i], or -1 when none follows. The
// character right after the "<" belongs to the tag even when it is a ">".
qsizetype tagend(const QString& text, qsizetype i);

// A number of a report or result table in the general format with that many significant digits and
// the program's decimal separator.
QString formatnumber(double x, int precision);

}  // namespace lumo
