#pragma once
// The condition a report's filter stands for: up to seven criteria rows (a field, a first and a
// last value), a free condition and a list of hotels, composed as
//   "  ( 1=1  and (<row 0>)AND (<row 1>) ... AND (<free condition>) AND ( OTEL IN('A','B') ) )"
// and empty when nothing is filled. A row counts when it names a field of the report and has a
// first value; rows after the first are joined by their operator button ("AND"/"OR").
//
// A row's criterion by the field's type: texts "F like 'first'" (the user writes the wildcards)
// or "F between 'first' and 'last'"; dates "F = <date>" or "F between <date> and <date>" with
// the engine's date literals; numbers (whole, fraction, money) "F = n" or "F between n and m";
// Booleans "F = 1/0". Values reach the SQL only quoted or as numbers read from the typed text.
#include "platform/db/Schema.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace tov::reporttool {

struct FilterRowInput {
    QString fieldName;  // empty: the row names no field of the report
    tov::db::FieldType type = tov::db::FieldType::Text;
    QString caption;    // the field's caption, for messages
    QVariant first, last; // a QDate from date editors, text otherwise; null or empty: not given
    QString joiner = QStringLiteral("AND"); // the operator button before the row (rows 1 to 6)
};

struct FilterWhereInput {
    QVector<FilterRowInput> rows; // row 0 first
    QString freeCondition;
    QString freeJoiner = QStringLiteral("AND");
    QString hotels; // the chooser's list: "A,B," (the last character is its trailing comma)
};

// One row's criterion (without parentheses); empty when the row adds nothing. A number that
// does not read as one, or a date that is no date, ends the operation with an error message.
QString FilterCriterion(const FilterRowInput &row);
// The whole condition (see above); empty when nothing is filled. A free condition that is not
// one expression ends the operation with an error message.
QString ComposeFilterWhere(const FilterWhereInput &input);

} // namespace tov::reporttool
