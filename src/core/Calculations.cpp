#include "core/Calculations.h"
#include "core/Globals.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"

#include <QLocale>
#include <cmath>

namespace tov::core {

using tov::db::DataSet;

namespace {

// Walks every row; the dataset is opened when closed and closed again, the position restored.
template <class F>
void eachRow(DataSet &t, F &&f)
{
    const bool wasOpen = t.isActive();
    if (!wasOpen)
        t.open();
    const int position = t.recNo();
    struct Restore {
        DataSet &t;
        bool wasOpen;
        int position;
        ~Restore()
        {
            if (!wasOpen) {
                t.close();
                return;
            }
            t.first();
            for (int i = 1; i < position && !t.eof(); ++i)
                t.next();
        }
    } restore{t, wasOpen, position};
    for (t.first(); !t.eof(); t.next())
        f();
}

double fieldValue(DataSet &t, const QString &name) { return name.isEmpty() ? 0.0 : t.fieldByName(name).asFloat(); }

} // namespace

QString CurrencyText(double value)
{
    const QLocale l;
    return l.toString(value, 'f', 2) + u' ' + (MainCurrency.isEmpty() ? QStringLiteral("TL") : MainCurrency);
}

QString NumberText(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

double BakiyeHesapla(DataSet &t, const QString &b, const QString &a)
{
    if (FSDM && FSDM->DeletingItems)
        return 0;
    double sum = 0;
    eachRow(t, [&] { sum += fieldValue(t, b) - fieldValue(t, a); });
    return sum;
}

double BorcHesapla(DataSet &t, const QString &borc, const QString &alacak)
{
    if (FSDM && FSDM->DeletingItems)
        return 0;
    double sum = 0;
    eachRow(t, [&] {
        const tov::db::Field *kind = t.findField(QStringLiteral("DeptTur"));
        if (!kind || kind->asString() != u"A")
            sum += fieldValue(t, borc);
        sum -= fieldValue(t, alacak);
    });
    return sum;
}

QString BorcHesapla2(DataSet &t, const QString &b, const QString &a)
{
    if (FSDM && FSDM->DeletingItems)
        return {};
    return QStringLiteral("Bakiye : ") + CurrencyText(BakiyeHesapla(t, b, a));
}

QString BABHesapla(DataSet &t, const QString &b, const QString &a)
{
    if (FSDM && FSDM->DeletingItems)
        return {};
    double debit = 0, credit = 0;
    eachRow(t, [&] {
        debit += fieldValue(t, b);
        credit += fieldValue(t, a);
    });
    return QStringLiteral("Borç :") + CurrencyText(debit) + QStringLiteral("  Alacak :") + CurrencyText(credit) +
           QStringLiteral("  Bakiye :") + CurrencyText(debit - credit);
}

double SQLBakiyeHesapla(const QString &tableName, const QString &borcField, const QString &alacakField, const QString &whereStr)
{
    auto sumOf = [&](const QString &field) -> double {
        if (field.isEmpty())
            return 0;
        RunSqlQ5(QStringLiteral("SELECT SUM(") + field + QStringLiteral(") AS TUTAR FROM ") + tableName + u' ' + whereStr);
        DataSet &q = FSDM->q5;
        return q.isActive() && !q.eof() ? q.fieldByName(QStringLiteral("TUTAR")).asFloat() : 0.0;
    };
    return sumOf(borcField) - sumOf(alacakField);
}

QString SQLBakiyeHesaplaBA(const QString &tableName, const QString &borcField, const QString &alacakField, const QString &whereStr)
{
    const double v = SQLBakiyeHesapla(tableName, borcField, alacakField, whereStr);
    return NumberText(std::fabs(v), 2) + (v > 0 ? QStringLiteral(" (B)") : v < 0 ? QStringLiteral(" (A)") : QStringLiteral(" "));
}

QString SignedBalanceText(int decimals, double value)
{
    return NumberText(std::fabs(value), decimals) +
           (value > 0 ? QStringLiteral(" (B)") : value < 0 ? QStringLiteral(" (A)") : QStringLiteral(" (-)"));
}

double ExchangeRate(const QString &currency, const QString &rateKind, const QDate &date)
{
    if (currency.isEmpty())
        return 1;
    QString kind = rateKind.isEmpty() ? QStringLiteral("KUR3") : rateKind.toUpper();
    if (!kind.startsWith(u"KUR"))
        kind = GetParam(QStringLiteral("Sistem"), QStringLiteral("Standart Kur Tipi"), QStringLiteral("KUR3")).toUpper();
    static const QHash<QString, QString> columns{
        {QStringLiteral("KUR1"), QStringLiteral("KUR1")},       {QStringLiteral("KUR2"), QStringLiteral("KUR2")},
        {QStringLiteral("KUR3"), QStringLiteral("KUR3")},       {QStringLiteral("KUR4"), QStringLiteral("KUR4")},
        {QStringLiteral("KUR5"), QStringLiteral("MBDOVSATIS")}, {QStringLiteral("KUR6"), QStringLiteral("MBEFALIS")},
        {QStringLiteral("KUR7"), QStringLiteral("MBEFSATIS")},
    };
    // The column name goes into the statement: only the known rate columns.
    const QString column = columns.value(kind);
    if (column.isEmpty())
        return 1;
    double rate = 0;
    try {
        RunSql(QStringLiteral("SELECT ") + column + QStringLiteral(" AS SONUC FROM DOVIZISL WHERE TARIH=") + SqlDate(date) +
               QStringLiteral(" AND KODU=") + SqlQuote(currency));
        DataSet &q = FSDM->q;
        rate = !q.isActive() || q.eof() ? 1.0 : q.fieldByName(QStringLiteral("SONUC")).asFloat();
    } catch (...) {
        rate = 0;
    }
    FSDM->q.close();
    return rate == 0 ? 1 : rate;
}

QDate FirstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }
QDate LastOfMonth(const QDate &d) { return QDate(d.year(), d.month(), d.daysInMonth()); }
QDate FirstOfYear(const QDate &d) { return QDate(d.year(), 1, 1); }
QDate LastOfYear(const QDate &d) { return QDate(d.year(), 12, 31); }

} // namespace tov::core
