#pragma once
// The text-template engine: a template's lines and up to two datasets in, the filled lines out.
// Ordinary lines are filled from the header dataset's current row and the macros; a detail line
// (one holding "{" and "}") prints once per row of the detail dataset with running totals per
// column, group and sub-group breaks, a separator, grand totals and the count line. A marker line
// makes the SELECT after it the detail dataset from there on.
//
// Nothing here knows a database, a window or a setting store: datasets come in through
// TemplateData, questions and queries through EngineHooks, settings through EngineSettings.
#include "reports/template/TemplateFormat.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace tov::reports {

// Rows with named fields and a cursor.
class TemplateData {
public:
    virtual ~TemplateData() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    virtual FieldKind fieldKind(int index) const = 0;
    // Money columns print two decimals.
    virtual bool isCurrency(int index) const { return fieldKind(index) == FieldKind::Currency; }
    // The value of the current row; may throw std::exception for a field that cannot be read.
    virtual QVariant value(int index) = 0;
    virtual void first() = 0;
    virtual bool atEnd() const = 0;
    virtual void next() = 0;
    // Views bound to the rows stop repainting while the band walks them.
    virtual void disableControls() {}
    virtual void enableControls() {}
    // Case-insensitive; -1 when there is no such field.
    virtual int indexOf(const QString &name) const;
};

// Rows held in memory: the tests' datasets, and rows copied from elsewhere.
class TemplateRows : public TemplateData {
public:
    struct Column {
        QString name;
        FieldKind kind = FieldKind::Text;
    };
    TemplateRows() = default;
    TemplateRows(QVector<Column> columns, QVector<QVariantList> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}
    int fieldCount() const override { return int(columns_.size()); }
    QString fieldName(int index) const override { return columns_[index].name; }
    FieldKind fieldKind(int index) const override { return columns_[index].kind; }
    QVariant value(int index) override;
    void first() override { at_ = 0; }
    bool atEnd() const override { return at_ >= rows_.size(); }
    void next() override { ++at_; }
    int position() const { return int(at_); }

private:
    QVector<Column> columns_;
    QVector<QVariantList> rows_;
    qsizetype at_ = 0;
};

struct EngineSettings {
    QString templateName;              // for the rules of special names (compared upper-cased)
    TemplateLocale locale;
    QDate programDate;                 // BUGUN
    QDateTime now;                     // GTARIH, BUSAAT
    QString userCode;                  // PYETKILI
    QString titleLine1;                // UNVAN1
    QString titleLine2;                // UNVAN2
    QString reportHeading;             // TOVARIN
    QString reportConditions;          // the query's conditions, printed above the column headings
    bool trialBalanceByDifference = false;
    bool showListedCount = true;       // the " Listelenen" line
    bool boldByFontField = false;      // rows whose Font field is 1 print bold
    QString boldOn = QStringLiteral("\x1bG");
    QString boldOff = QStringLiteral("\x1bH");
};

struct EngineHooks {
    // The SELECT of a marker line (as written in the template) as the new detail dataset. It
    // throws to stop the run. Without it a marker line is an error.
    std::function<TemplateData *(const QString &sql)> openSql;
    // "<name> isimli alan hatali ; Devam Edilsin mi ?": true goes on with an empty value.
    std::function<bool(const QString &question)> askContinue;
    // The printer-code message, shown once for every code that does not read.
    std::function<void(const QString &message)> inform;
    // Amounts in words for the "%" flag.
    std::function<QString(double)> amountToWords;
    // The session language's text of a fixed text (" Listelenen", the field question).
    std::function<QString(const QString &)> translate;
};

struct TemplateResult {
    QStringList lines;
    QString pageHeaderLine1, pageHeaderLine2; // the two lines above the last detail line
    QString reportConditions;                 // as printed, when a band printed it
    TemplateData *detail = nullptr;           // the detail dataset after marker lines
};

// Fills the template. Throws TemplateError for a malformed template, a field the user chose
// not to skip, or a marker query that failed; nothing is returned half-filled.
TemplateResult fillTemplate(const QStringList &templateLines, TemplateData *header, TemplateData *detail,
                            const EngineSettings &settings, const EngineHooks &hooks = {});

// Fills one ordinary line from the header row and the macros (printer codes not expanded).
QString fillOrdinaryLine(const QString &line, TemplateData *header, const EngineSettings &settings,
                         const EngineHooks &hooks = {});

// The text of the printer-code message.
QString printerCodeMessage();

} // namespace tov::reports
