// Small pieces of option columns that several command windows build alike: a caption beside its
// control on one line, a narrow named edit, and the reading of a number or a whole number typed
// into one.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace lumo {

// A caption with its control, as one line of a column of options.
QWidget* captionedrow(const QString& caption, QWidget* control);
// An edit of that objectName and first text, 90 px wide at the most.
QLineEdit* namededit(const char* name, const QString& text);
// The number typed into edit with the program's decimal separator; a text that is none says so
// ("'...' is not a valid floating point value") and gives false.
bool typedparameter(const QLineEdit* edit, double& value);
// A whole number in text (spaces around it allowed); false, without a word, for anything else.
bool wholenumber(const QString& text, int& value);

}  // namespace lumo
