/*
 * Evaluates default value expressions and converts between date-times and day numbers.
 * EvaluateDefaultValue parses the text and evaluates it against a DefaultContext, which supplies
 * names and date functions and refuses data fields, member chains and aggregates with a
 * ReportError. Date functions turn their argument into a QDateTime through moment, calculate there
 * and return a number through DayNumber, so their results can be nested and used in arithmetic.
 */
#include "reporttool/DefaultValues.h"

#include "platform/report/ReportExpression.h"
#include "platform/ui/Clock.h"

#include <cmath>

namespace tov::reporttool {

using tov::report::ReportError;

namespace {

const QDate dayZero(1899, 12, 30);

QDateTime moment(const QVariant &v)
{
    // Text is accepted only as dd.MM.yyyy, with blanks around it ignored; a value of another type
    // is read as a day number.
    switch (v.typeId()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QString: {
        const QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            throw ReportError(QStringLiteral("'%1' geçerli bir tarih değil").arg(v.toString()));
        return QDateTime(d, QTime(0, 0));
    }
    default: return MomentOfDayNumber(tov::report::valueToDouble(v));
    }
}

double dateOnly(const QDate &d) { return DayNumber(QDateTime(d, QTime(0, 0))); }

class DefaultContext : public tov::report::EvalContext {
public:
    QVariant fieldValue(const QString &dataSet, const QString &field) override
    {
        throw ReportError(QStringLiteral("Alan kullanılamaz: %1.%2").arg(dataSet, field));
    }
    QVariant nameValue(const QString &name) override
    {
        const QString n = name.toUpper();
        const QDateTime now = tov::ui::now();
        if (n == u"DATE")
            return dateOnly(now.date());
        if (n == u"NOW")
            return DayNumber(now);
        // What is left after taking off the whole day is the time as a fraction: 18:00 gives 0.75.
        if (n == u"TIME")
            return DayNumber(now) - dateOnly(now.date());
        throw ReportError(QStringLiteral("Bilinmeyen ad: %1").arg(name));
    }
    QVariant memberValue(const QStringList &chain) override
    {
        throw ReportError(QStringLiteral("Bilinmeyen ad: %1").arg(chain.join(u'.')));
    }
    QVariant aggregateValue(const tov::report::AggregateRef &) override
    {
        throw ReportError(QStringLiteral("Toplam işlevleri kullanılamaz"));
    }
    // Unlike nameValue, this compares the name as it arrives, so it must already be in upper case.
    QVariant callFunction(const QString &name, const QVariantList &a) override
    {
        auto need = [&](int count) {
            if (a.size() < count)
                throw ReportError(QStringLiteral("%1 işlevi %2 değer ister").arg(name).arg(count));
        };
        // Halves round away from zero, so a step of 1.5 counts as 2 and -1.5 as -2.
        auto num = [&](int i) { return qlonglong(std::llround(tov::report::valueToDouble(a[i]))); };
        if (name == u"DATE" || name == u"NOW" || name == u"TIME")
            return nameValue(name);
        if (name == u"INCDAY") {
            // The step is optional and defaults to 1: IncDay(Date) is tomorrow.
            need(1);
            return DayNumber(moment(a[0]).addDays(a.size() > 1 ? num(1) : 1));
        }
        if (name == u"INCMONTH") {
            need(1);
            return DayNumber(moment(a[0]).addMonths(int(a.size() > 1 ? num(1) : 1)));
        }
        if (name == u"INCYEAR") {
            need(1);
            return DayNumber(moment(a[0]).addYears(int(a.size() > 1 ? num(1) : 1)));
        }
        if (name == u"ENCODEDATE") {
            need(3);
            const QDate d(int(num(0)), int(num(1)), int(num(2)));
            if (!d.isValid())
                throw ReportError(QStringLiteral("Geçersiz tarih: %1.%2.%3").arg(num(2)).arg(num(1)).arg(num(0)));
            return dateOnly(d);
        }
        // Every branch below works on the first argument as a date, so a bad argument is reported
        // before an unknown function name is.
        need(1);
        const QDate d = moment(a[0]).date();
        if (name == u"STARTOFTHEMONTH") return dateOnly(QDate(d.year(), d.month(), 1));
        if (name == u"ENDOFTHEMONTH") return dateOnly(QDate(d.year(), d.month(), d.daysInMonth()));
        if (name == u"STARTOFTHEYEAR") return dateOnly(QDate(d.year(), 1, 1));
        if (name == u"ENDOFTHEYEAR") return dateOnly(QDate(d.year(), 12, 31));
        if (name == u"YEAROF") return qlonglong(d.year());
        if (name == u"MONTHOF") return qlonglong(d.month());
        if (name == u"DAYOF") return qlonglong(d.day());
        if (name == u"STRTODATE") return dateOnly(d);
        throw ReportError(QStringLiteral("Bilinmeyen işlev: %1").arg(name));
    }
};

} // namespace

double DayNumber(const QDateTime &m)
{
    return double(dayZero.daysTo(m.date())) + m.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime MomentOfDayNumber(double days)
{
    // floor, not truncation, keeps the time part positive before day 0: -0.25 becomes day -1 plus
    // 0.75, which is 29.12.1899 18:00, the same moment DayNumber turns into -0.25.
    const double whole = std::floor(days);
    const qint64 msecs = std::llround((days - whole) * 86400000.0);
    return QDateTime(dayZero.addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}

QVariant EvaluateDefaultValue(const QString &expression)
{
    DefaultContext context;
    return tov::report::Expression::parse(expression).evaluate(context);
}

} // namespace tov::reporttool
