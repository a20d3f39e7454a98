#pragma once
// The text work of the template designer, apart from its window: which statements it refuses,
// the macros of its SQL line, whether a line is a query, the template skeleton written from the
// grid's columns, the table structure listing and the English translation of a template.
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace tov::reports {

// Statements the designer never runs: any naming PTARIH, USER or CONFIG, and deletes or updates
// naming FOLYOISL (compared upper-cased).
bool IsForbiddenDesignerSql(const QString &sql);

// " BUGUN ", "=BUGUN ", "=BUGUN)" and ">BUGUN ": the word BUGUN becomes the date literal, the
// characters around it stay.
QString ReplaceBugun(const QString &sql, const QString &dateLiteral);

// The period macros of the accounting module (every occurrence, any letter case): the active
// month, year and firm as numbers.
QString ReplacePeriodMacros(const QString &sql, int month, int year, int firmId);

// A query is opened into the grid: "SELECT" (upper-cased text) first found within the first
// four characters, or "TRANSFORM" within the first nine. Anything else is a statement.
bool IsDesignerQuery(const QString &sql);

// What the skeleton needs of one grid column.
struct SkeletonColumn {
    QString fieldName;
    QString caption;
    int width = 0; // pixels
    bool visible = true;
    tov::db::FieldType type = tov::db::FieldType::Unknown;
};

// The header block of a new template: product line, date, time and criteria lines, the title line.
QStringList TemplateSkeletonHeader();
// The caption line, the dashed ruler and the detail line in braces for the visible columns
// wider than 7 pixels, 8 pixels a character (20 characters from 168 pixels on), each at least
// two characters wider than its placeholder.
QStringList TemplateSkeletonColumns(const QVector<SkeletonColumn> &columns);

// The listing "Tablo Yapısı " writes into the memo.
QStringList TableStructureLines(const QString &table, const QVector<tov::db::ColumnInfo> &fields);

// A translation cut to the length of the text it replaces, or padded with at most 18 blanks
// towards it.
QString FitTranslation(const QString &translation, int length);

// The template's texts turned into another language line by line: the column captions over the
// first ruler ("----"), the title three lines above it, and every word of the lines from four
// lines above the ruler up to the second line. The SQL line is never touched. translate gets a
// text and gives its translation (already fitted by the caller's rules, or not: the result is
// fitted here).
QStringList TranslateTemplateLines(const QStringList &lines, const std::function<QString(const QString &)> &translate);

} // namespace tov::reports
