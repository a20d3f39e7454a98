#pragma once
// The replace-word prompt of the template designer, laid out in dialog units of its font as
// the platform's standard input query is.
#include <QFont>
#include <QSize>
#include <QString>

class QDialog;

namespace tov::reports {

// The width of "A".."Z" followed by "a".."z" divided by 52 (whole division), and the height.
QSize AverageCharSize(const QFont &font);

// Caption, prompt, the word (changed on OK) and whether every occurrence is replaced. True when
// confirmed; Value stays as it was otherwise.
bool AskReplaceText(const QString &Caption, const QString &Prompt, QString &Value, bool &ReplaceAll);

// The dialog AskReplaceText shows, built but not shown (the tests look at its layout).
QDialog *CreateReplaceTextDialog(const QString &Caption, const QString &Prompt, const QString &Value);

} // namespace tov::reports
