#pragma once
// The banded layout made from a text template: the columns, their headings, widths,
// alignments, number formats, a grouping and the sum lines are read from the template's detail
// line, and the page is laid out to fit (the second screen output of text templates).
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tov::reports {

// One column of the field table.
struct AlanR {
    QString KolonBaslik;               // column heading
    QString AlanAdi;                   // field name
    QString Alignment = QStringLiteral("Left");
    QString DFormat;                   // number format
    int GenisLik = 0;                  // width in template characters
    bool AltToplam = false;            // sum line
};

struct TemplateFieldTable {
    QVector<AlanR> fields; // grows as needed
    QString title;
    QString groupField;
    int lastIndex = -1;    // index of the last field found
};

// Reads the field table from the template's lines; frDB gives the names of ".<n>" fields.
TemplateFieldTable AlanlariBelirle(const QStringList &lines, const tov::report::ReportDataSource *frDB);

// The layout every generated report starts from (also saved as the skeleton file).
tov::report::Layout BuiltInLayout();

struct GeneratorTexts {
    QString userCode, userName, hotelName, conditions;
    QString yetkiliCaption = QStringLiteral("Yetkili:"); // translated by the caller
};

// Builds the report from the skeleton and the field table. Throws ReportError when the
// template names no field (nothing to lay out).
tov::report::Layout AlanlariYarat(tov::report::Layout skeleton, const TemplateFieldTable &table,
                                  const tov::report::ReportDataSource *frDB, const GeneratorTexts &texts);

// Rounds halves to the even neighbour.
int RoundHalfEven(double value);

} // namespace tov::reports
