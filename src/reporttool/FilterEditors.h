#pragma once
// The value editors of a report filter row. Each row has a first and a last editor of one kind,
// chosen from the field's grid column (its editor properties) or, without properties, from the
// field's type: texts, dates (Up/Down step a day), whole numbers (Up/Down step one), money,
// check boxes (three states: not set, ticked, not ticked) and lookup lists (the list's key is
// the value). Every editor can be empty, so a row without a value adds nothing to the filter.
#include "platform/db/Schema.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class QWidget;

namespace tov::grid {
struct GridColumn;
}

namespace tov::reporttool {

enum class FilterEditorKind { Text, Date, Spin, Currency, Check, Lookup };

// The first rule that fits: no column, text; a column without editor properties by the field's
// type (dates, whole numbers, else text); a date, check box, currency or lookup column by its
// properties; any other properties, text.
FilterEditorKind FilterEditorKindFor(const tov::grid::GridColumn *column, tov::db::FieldType type);

// Items of a lookup editor: key value and shown text.
using LookupItems = QVector<QPair<QVariant, QString>>;

// A new editor on parent (named objectName); a lookup editor gets its items.
QWidget *CreateFilterEditor(FilterEditorKind kind, QWidget *parent, const QString &objectName,
                            const LookupItems &items = {});
FilterEditorKind FilterEditorKindOf(const QWidget *editor);

// The editor's value: null when empty; a QDate from a date editor holding a date (its text when
// it holds something else), 1/0 from a set check box, the key from a lookup, text otherwise.
QVariant FilterEditorValue(const QWidget *editor);
// Shows a value (a QDate, a day number of a date expression, a text "dd.mm.yyyy", a key ...).
void SetFilterEditorValue(QWidget *editor, const QVariant &value);
// The text the editor shows, and putting a text back into an editor of the same kind.
QString FilterEditorText(const QWidget *editor);
void SetFilterEditorText(QWidget *editor, const QString &text);
void SetFilterEditorReadOnly(QWidget *editor, bool readOnly);

} // namespace tov::reporttool
