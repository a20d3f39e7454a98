#pragma once
// The rules of the older standard form (TFStdAdo) that need no window: the caption-and-width
// values of its layout file, the conditions of its filter boxes, the list statement, the
// expanded detail title, the record history text, the list print layout and the places of the
// generated record page. Every value reaches SQL through the literal routines.
#include "platform/db/Schema.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace tov::stdforms {

// "Caption,120": the text before the first comma (empty without a comma) and the integer after
// it (30 when it does not read).
struct CaptionWidth {
    QString caption;
    int width = 30;
};
CaptionWidth ParseCaptionWidth(const QString &value);
QString CaptionWidthText(const QString &caption, int width);

// The widths the field chooser gives `chosen` fields on a grid `gridWidth` pixels wide: the
// first n-1 share (width - 39) / n each, the last takes what is left less 45. From 16 fields on
// the divisor is the number of fields itself, so every field gets a width.
QVector<int> SpreadColumnWidths(int gridWidth, int chosen);

// Small and large integers, Booleans, floats and decimals: the columns a filter box compares as
// numbers and the list print writes right-aligned.
bool IsNumberType(tov::db::FieldType type);

// A typed date of a filter box or search box: dd.mm.yyyy, dd.mm.yy (also with / or -), or
// yyyy-mm-dd, optionally followed by a time; an invalid date-time when it does not read.
QDateTime ReadTypedMoment(const QString &text);

// The condition a filter box's text gives for a column, empty when the text gives none.
// `column` is the column's name as written in brackets; `dayOnly` compares only the day of a
// date-time column (the date filter's column that holds times).
QString FilterBoxCondition(const QString &column, tov::db::FieldType type, const QString &text, bool dayOnly = false);
// Searching a first and a second person's name at once (MADI1 or MADI2 like the text).
QString BothNamesCondition(const QString &text);

// The parts of the list statement.
struct ListStatementParts {
    bool distinct = false;
    QString top;
    QString columns;
    QString table;
    QString where;
    QString sortColumn;
    QString order;
};
QString ListStatement(const ListStatementParts &parts);

// The count line under the list.
QString CountLineText(int count, const QString &top, bool foreign);

// The detail title with every ":FIELD" replaced by the list record's value of that field (up to
// the next blank); names that are no field are dropped.
QString ExpandFieldReferences(const QString &title, const std::function<std::optional<QString>(const QString &)> &valueOf);

// One field of a record for the history text.
struct LogField {
    QString name;
    QVariant value;
    bool dateTime = false;
};
struct LogText {
    QString content; // ICERIK1
    QString change;  // DEGISIKLIK
};
// The history text of an operation ("EKLE", "YENILE", "SIL", "COGALT") against the snapshot
// (one slot per field; missing slots count as null).
LogText BuildLogText(const QVector<LogField> &fields, const QVector<QVariant> &snapshot, const QString &operation);

// One column of the list print layout.
struct LayoutColumn {
    QString fieldName;
    QString caption;
    int pixelWidth = 0;
    bool numeric = false;
};
// The text of the list print layout (the list's title, the company heading, one column per grid
// column), lines joined with CR LF.
QString ListLayoutText(const QVector<LayoutColumn> &columns, const QString &title, const QString &companyHeading, bool foreign);

// The generated record page: one label and one editor per field whose tag is not 99.
enum class EditorKind { Edit, CheckBox, Lookup };
struct RecordPageField {
    QString label;
    EditorKind kind = EditorKind::Edit;
    int tag = 0;
};
struct RecordPagePlace {
    int field = 0; // index into the fields
    int labelLeft = 0, labelTop = 0;
    int editorLeft = 0, editorTop = 0, editorWidth = 0;
};
QVector<RecordPagePlace> PlanRecordPage(const QVector<RecordPageField> &fields);

} // namespace tov::stdforms
