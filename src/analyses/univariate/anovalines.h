// The lines of the ANOVA tables that the two-way windows write: the header of tab stops, an effect
// with its F test, an error term, all with sums of squares and mean squares to 6 significant digits
// and F and p to 4.
#pragma once

#include <QString>

namespace lumo {

// x in the general format with that many significant digits.
QString anovanum(double x, int digits);
QString anovatab(int x);
// "Sum of sqrs", "df", "Mean square", "F" and "p (same)" in bold at their tab stops, and a line end.
QString anovaheader();
// "<b>name:</b>" and the five values at the header's tab stops, and a line end.
QString anovaeffectline(const QString& name, double ss, int df, double ms, double F, double p);
// The same without F and p.
QString anovaerrorline(const QString& name, double ss, int df, double ms);
// The refusal of a factor column with a single level, which leaves its effect no degrees of
// freedom.
QString onelevelmessage(const QString& column);
// The upper tail of the F distribution with d1 and d2 degrees of freedom.
double fuppertail(double F, int d1, int d2);

}  // namespace lumo
