// The table of T-SQL cases (tests/fixtures/tsql/cases.sql) run through the connection: each
// gives the rows SQL Server gives, or is refused by the translator naming the construct, with
// its line and column, in Turkish.
#include "TSqlTranslatorFixture.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/NumberTypes.h"
#include "platform/db/TSqlTranslator.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cmath>

using namespace tov::db;
using tov::test::EngineTest;

namespace {

using tov::test::tsql::Case;

QString shown(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return v.toString();
    }
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return false;
    }
}

bool sameCell(const QString &expected, const QVariant &actual)
{
    if (expected == shown(actual))
        return true;
    if (!isNumber(actual))
        return false;
    bool ok = false;
    const double want = expected.toDouble(&ok);
    if (!ok)
        return false;
    const double got = actual.toDouble();
    return std::fabs(want - got) <= 1e-9 * std::max(1.0, std::fabs(want));
}

class TSqlCases : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        tov::test::tsql::createCaseTables(db());
    }

    // Empty when the case holds; else what went wrong.
    QString check(const Case &c)
    {
        const QString engineText = engineName(engine());
        const QString refused = c.refusedOn.value(engineText, c.refused);
        if (!refused.isEmpty()) {
            for (const QString &text : {c.run, c.query}) {
                if (text.isEmpty())
                    continue;
                try {
                    TSqlTranslator::translateUncached(text, engine());
                } catch (const DbError &e) {
                    if (e.kind() != ErrorKind::Untranslatable)
                        return QStringLiteral("refused with the wrong kind: ") + e.message();
                    if (!e.message().contains(refused, Qt::CaseInsensitive) || !e.message().contains(QStringLiteral("satır")) ||
                        !e.message().contains(QStringLiteral("sütun")))
                        return QStringLiteral("refusal does not name '%1' with line and column: %2").arg(refused, e.message());
                    return {};
                }
            }
            return QStringLiteral("translated, but should be refused naming '%1'").arg(refused);
        }
        if (!c.error.isEmpty()) {
            try {
                if (!c.run.isEmpty())
                    db().exec(c.run);
                Query q = db().query(c.query);
                while (q.next()) {
                }
            } catch (const DbError &e) {
                if (e.kind() == ErrorKind::Untranslatable || !e.message().startsWith(c.error))
                    return QStringLiteral("failed with another error than '%1': %2").arg(c.error, e.message());
                return {};
            }
            return QStringLiteral("ran, but should fail with '%1'").arg(c.error);
        }
        QStringList got;
        try {
            if (!c.run.isEmpty())
                db().exec(c.run);
            Query q = db().query(c.query);
            int row = 0;
            while (q.next()) {
                QStringList cells;
                for (int k = 0; k < q.columnCount(); ++k)
                    cells << shown(q.value(k));
                got << cells.join(u'|');
                if (row < c.rows.size()) {
                    const QStringList want = c.rows[row].split(u'|');
                    bool same = want.size() == q.columnCount();
                    for (int k = 0; same && k < want.size(); ++k)
                        same = sameCell(want[k], q.value(k));
                    if (!same)
                        got.back().prepend(QStringLiteral("≠ "));
                }
                ++row;
            }
        } catch (const DbError &e) {
            return QStringLiteral("failed: ") + e.message();
        }
        bool same = got.size() == c.rows.size();
        for (const QString &g : got)
            same = same && !g.startsWith(QStringLiteral("≠ "));
        if (same)
            return {};
        return QStringLiteral("rows\n  %1\nexpected\n  %2").arg(got.join(QStringLiteral("\n  ")), c.rows.join(QStringLiteral("\n  ")));
    }
};

TEST_P(TSqlCases, GiveWhatSqlServerGivesOrAreRefusedByName)
{
    const QVector<Case> cases = tov::test::tsql::loadCases();
    ASSERT_GT(cases.size(), 50);
    for (const Case &c : cases) {
        ASSERT_FALSE(c.query.isEmpty()) << "cases.sql:" << c.line << " has no query";
        if (c.gapOn.contains(engineName(engine())))
            continue;
        db().begin();
        const QString failure = check(c);
        db().rollback();
        EXPECT_TRUE(failure.isEmpty()) << "cases.sql:" << c.line << " " << c.name.toStdString() << "\n" << c.query.toStdString()
                                       << failure.toStdString();
    }
}

TEST_P(TSqlCases, VariablesAndParametersEachBindTheirOwnPlaces)
{
    // The caller's '?' keep their order around the variables, also in a branch that does not run.
    const QString tsql = QStringLiteral("DECLARE @n int = ?\n"
                                        "IF @n > 100 SELECT ADI FROM R WHERE ID = ? ELSE SET @n = @n + ?\n"
                                        "SELECT ADI, @n FROM R WHERE ID = @n AND ADI <> ?");
    Query q = db().query(tsql, {1, 999, 1, QStringLiteral("x")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Ayşe"));
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_FALSE(q.next());
    // A variable set by a SELECT that finds no row keeps its value.
    EXPECT_EQ(db().scalar(QStringLiteral("DECLARE @a varchar(10) = 'önce'\nSELECT @a = ADI FROM R WHERE ID = 99\nSELECT @a")).toString(),
              QStringLiteral("önce"));
    // exec() runs a script with variables too.
    EXPECT_EQ(db().exec(QStringLiteral("DECLARE @id int = 4\nUPDATE R SET ADET = 7 WHERE ID = @id")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ADET FROM R WHERE ID = 4")).toInt(), 7);
}

TEST_P(TSqlCases, ALoopBindsTheSameParametersEachRound)
{
    // The condition's and the body's '?' take the same values each round; those after the loop
    // take theirs, however the rounds ended (CONTINUE, the condition).
    const QString tsql = QStringLiteral("DECLARE @i int = 0, @n int = 0\n"
                                        "WHILE @i < ?\n"
                                        "BEGIN\n"
                                        "  SET @i = @i + ?\n"
                                        "  IF @i > ? CONTINUE\n"
                                        "  SET @n = @n + 1\n"
                                        "END\n"
                                        "SELECT @i, @n, ?");
    Query q = db().query(tsql, {10, 3, 5, QStringLiteral("son")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 12);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("son"));
    // A loop that never runs skips its parameters too.
    EXPECT_EQ(db().scalar(QStringLiteral("DECLARE @i int = 0\nWHILE @i > ? SET @i = @i + ?\nSELECT ?"), {1, 2, 42}).toInt(), 42);
}

// A loop that never ends stops at the command timeout, counted for the whole loop, with a
// Turkish text; statements of its rounds that run long are stopped at the same moment. The
// connection then runs the next text as usual.
TEST_P(TSqlCases, ALoopStopsAtTheCommandTimeout)
{
    db().setCommandTimeout(1);
    const QString texts[] = {
        QStringLiteral("DECLARE @i int = 0\nWHILE 1 = 1 SET @i = @i + 1"),
        QStringLiteral("DECLARE @i int = 0\nWHILE @i >= 0\nBEGIN\n  SET @i = @i + 1\n  IF @i > 5 CONTINUE\nEND"),
        // Rows double each round: the rounds grow longer until one is cut off.
        QStringLiteral("CREATE TABLE #x (A int)\nINSERT #x VALUES (1)\nWHILE 1 = 1 INSERT INTO #x SELECT A + 1 FROM #x"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QElapsedTimer timer;
        timer.start();
        try {
            db().exec(text);
            ADD_FAILURE() << "the loop ended";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Sorgu zaman aşımı süresi doldu: WHILE döngüsü 1 saniye içinde bitmedi ve durduruldu."));
        }
        EXPECT_GE(timer.elapsed(), 1000);
        EXPECT_LT(timer.elapsed(), 4000);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM R")).toInt(), 4);
        db().exec(QStringLiteral("IF OBJECT_ID('tempdb..#x') IS NOT NULL DROP TABLE #x"));
    }
    db().setCommandTimeout(0);
}

// A statement of a loop gets no more than the loop's time left, whatever its own limit: one that
// starts late in the loop's time is stopped at the loop's end. 100^5 rows to count stand for a
// statement that does not end.
void fillNumbers(Connection &db)
{
    db.exec(QStringLiteral("IF OBJECT_ID('tempdb..#n') IS NOT NULL DROP TABLE #n\nCREATE TABLE #n (A int)\n"
                           "DECLARE @i int = 0\nWHILE @i < 100 BEGIN INSERT #n VALUES (@i) SET @i = @i + 1 END"));
}
const char *const kEndless = "SELECT @n = COUNT(*) FROM #n a, #n b, #n c, #n d, #n e";

TEST_P(TSqlCases, ALoopsStatementStopsAtTheLoopsEnd)
{
    fillNumbers(db());
    db().setCommandTimeout(3);
    QElapsedTimer timer;
    timer.start();
    try {
        // The long statement starts 1-2 s into the loop's 3 s.
        db().exec(QStringLiteral("DECLARE @t0 datetime = GETDATE(), @n int\nWHILE 1 = 1\nBEGIN\n"
                                 "  IF DATEDIFF(second, @t0, GETDATE()) >= 2 %1\nEND").arg(QLatin1StringView(kEndless)));
        ADD_FAILURE() << "the loop ended";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sorgu zaman aşımı süresi doldu: WHILE döngüsü 3 saniye içinde bitmedi ve durduruldu."));
    }
    EXPECT_GE(timer.elapsed(), 3000);
    EXPECT_LT(timer.elapsed(), 3800);
    // Outside a loop the statement has its own limit, and its own text.
    timer.restart();
    try {
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM #n a, #n b, #n c, #n d, #n e"));
        ADD_FAILURE() << "the statement ended";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sorgu zaman aşımı süresi doldu."));
    }
    EXPECT_GE(timer.elapsed(), 3000);
    EXPECT_LT(timer.elapsed(), 3800);
    db().setCommandTimeout(0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM #n")).toInt(), 100);
}

// Without a command timeout a statement has no limit, but a loop has its 30 s: a statement of a
// loop that would never end is stopped then.
TEST_P(TSqlCases, AnEndlessStatementOfALoopStopsWithoutACommandTimeout)
{
    fillNumbers(db());
    QElapsedTimer timer;
    timer.start();
    try {
        db().exec(QStringLiteral("DECLARE @n int\nWHILE 1 = 1 %1").arg(QLatin1StringView(kEndless)));
        ADD_FAILURE() << "the loop ended";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sorgu zaman aşımı süresi doldu: WHILE döngüsü 30 saniye içinde bitmedi ve durduruldu."));
    }
    EXPECT_GE(timer.elapsed(), 30000);
    EXPECT_LT(timer.elapsed(), 31500);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM #n")).toInt(), 100);
}

TEST_P(TSqlCases, ParametersBindInTheirPlacesAndCompareAsTextsDo)
{
    struct ParamCase {
        const char *run;
        QVariantList params;
        const char *check;
        const char *want;
    };
    const ParamCase cases[] = {
        {"DELETE TOP (?) FROM P WHERE RID = ?", {1, 1}, "SELECT COUNT(*) FROM P WHERE RID = 1", "1"},
        {"DELETE TOP (?) p FROM P p JOIN R r ON r.ID = p.RID WHERE r.ADI = ? AND p.TUTAR > ?", {5, QStringLiteral("Ali"), 600},
         "SELECT COUNT(*) FROM P", "2"},
        {nullptr, {QStringLiteral("ab"), 3, 2}, "SELECT REPLICATE(?, ?) + SPACE(?) + '|'", "ababab  |"},
        {nullptr, {QStringLiteral("2024-03-05 14:30:00"), 1}, "SELECT FORMAT(CAST(? AS datetime), 'dd MMMM yyyy HH:mm') + CAST(? AS varchar)", "05 Mart 2024 14:301"},
        {nullptr, {1, 2, 600}, "SELECT TOP (?) RID FROM P WHERE RID = ? OR TUTAR > ? ORDER BY ID DESC", "2"},
        {nullptr, {1, 1}, "SELECT COUNT(*) FROM (SELECT TOP (?) ID FROM P WHERE RID = ? ORDER BY ID) x", "1"},
        {nullptr, {5, 1, 100}, "SELECT TOP (?) ID FROM R WHERE ID IN (SELECT TOP (?) RID FROM P WHERE TUTAR > ? ORDER BY TUTAR DESC) ORDER BY ID", "2"},
        // TOP (?) of a subquery in an UPDATE or INSERT, among other parameters.
        {"UPDATE R SET ADET = ? WHERE ID IN (SELECT TOP (?) ID FROM R WHERE TUTAR > ? ORDER BY ID DESC)", {9, 2, 50},
         "SELECT SUM(ID) FROM R WHERE ADET = 9", "5"},
        {"INSERT INTO P (ID, RID, TUTAR) SELECT TOP (?) ID + 10, ?, TUTAR FROM R WHERE ADET = ? ORDER BY ID", {1, 7, 2},
         "SELECT CAST(ID AS varchar) + '/' + CAST(RID AS varchar) FROM P WHERE ID > 10", "12/7"},
        {"UPDATE P SET TUTAR = TUTAR + ? WHERE ID = (SELECT TOP (?) ID FROM P WHERE RID = ? ORDER BY TUTAR) AND RID = ?", {5, 1, 1, 1},
         "SELECT CAST(TUTAR AS int) FROM P WHERE ID = 2", "505"},
        {nullptr, {QStringLiteral("x"), 1, 1}, "SELECT ? + CAST((SELECT TOP (?) ID FROM P WHERE RID = ? ORDER BY ID DESC) AS varchar)", "x2"},
        {"DECLARE @a int = ?\nUPDATE R SET ADET = @a + ? WHERE ID IN (SELECT TOP (?) ID FROM R WHERE ID > ? ORDER BY ID)", {7, 1, 1, 2},
         "SELECT ID FROM R WHERE ADET = 8", "3"},
        // Parameters cast to numbers: texts read as numbers, a date-time as its day count.
        {nullptr, {QStringLiteral("12"), 5, QStringLiteral("2024-03-05 14:30:00")}, "SELECT CAST(? AS int) + CAST(? AS int) + CAST(CAST(? AS datetime) AS int)", "45372"},
        {nullptr, {2500.25, QStringLiteral(" 7 ")}, "SELECT CAST(CAST(? AS decimal(10,1)) AS varchar(20)) + '/' + CAST(TRY_CAST(? AS tinyint) AS varchar)", "2500.3/7"},
        // A caller's number with a fraction is a float: cut toward zero into a whole number
        // column, 1 in a bit unless it is 0, rounded to a decimal's scale.
        {"UPDATE R SET ADET = ? WHERE ID = 1", {2.7}, "SELECT ADET FROM R WHERE ID = 1", "2"},
        {"CREATE TABLE #f (I int, S smallint, B bit, D decimal(5,1))\nINSERT INTO #f VALUES (?, ?, ?, ?)", {-2.7, 3.9, 0.3, 2.25},
         "SELECT CAST(I AS varchar) + '/' + CAST(S AS varchar) + '/' + CAST(B AS varchar) + '/' + CAST(D AS varchar) FROM #f", "-2/3/1/2.3"},
        {"CREATE TABLE #f (I int, B bit)\nINSERT INTO #f (I, B) SELECT ?, ? FROM R WHERE ID = 1\nUPDATE #f SET B = ?", {9.99, 0.0, -0.5},
         "SELECT CAST(I AS varchar) + '/' + CAST(B AS varchar) FROM #f", "9/1"},
        // A caller's blank text is 0 in a number column, as a blank literal is.
        {"CREATE TABLE #f (I int, M money, V varchar(5))\nINSERT INTO #f VALUES (?, ?, ?)", {QStringLiteral(""), QStringLiteral("  "), QStringLiteral(" ")},
         "SELECT CAST(I AS varchar) + '/' + CONVERT(varchar, M) + '/[' + V + ']' FROM #f", "0/0.00/[ ]"},
        // Trailing blanks do not count between a column and a parameter either.
        {nullptr, {QStringLiteral("ÖMER"), QStringLiteral("ali  "), 2}, "SELECT COUNT(*) FROM R WHERE ADI = ? OR ? = ADI OR ID = ?", "3"},
    };
    for (const ParamCase &c : cases) {
        SCOPED_TRACE(c.run ? c.run : c.check);
        db().begin();
        try {
            QVariantList checkParams;
            if (c.run)
                db().exec(QString::fromUtf8(c.run), c.params);
            else
                checkParams = c.params;
            EXPECT_EQ(db().scalar(QString::fromUtf8(c.check), checkParams).toString(), QString::fromUtf8(c.want));
        } catch (const DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        db().rollback();
    }
}

TEST_P(TSqlCases, TheSessionLanguageOfTheConnectionStringNamesMonthsAndDays)
{
    const QString text = QStringLiteral("SELECT DATENAME(month, '2024-03-05'), DATENAME(weekday, '2024-03-05'), FORMAT(1234.5, 'N2'), "
                                        "FORMAT(CAST('2024-03-05 14:30' AS datetime), 'dddd h tt'), "
                                        "DATEPART(weekday, '2024-03-10'), DATEPART(week, '2024-03-10'), DATENAME(week, '2024-01-07'), "
                                        "FORMAT(CAST('2024-03-05 14:30' AS datetime), 'd'), FORMAT(1234.5, 'C'), FORMAT(CAST('2024-03-05' AS datetime), 'dd/MM')");
    struct LanguageCase {
        const char *language;
        const char *want;
    };
    for (const LanguageCase &c : {LanguageCase{"us_english", "March|Tuesday|1,234.50|Tuesday 2 PM|1|11|2|3/5/2024|$1,234.50|05/03"},
                                  LanguageCase{"Turkish", "Mart|Salı|1.234,50|Salı 2 ÖS|7|10|1|5.03.2024|₺1.234,50|05.03"},
                                  LanguageCase{"", "Mart|Salı|1.234,50|Salı 2 ÖS|7|10|1|5.03.2024|₺1.234,50|05.03"}}) {
        SCOPED_TRACE(c.language);
        ConnectionString cs = ConnectionString::parse(scratch().connectionString());
        if (*c.language)
            cs.set(QStringLiteral("Language"), QString::fromUtf8(c.language));
        Connection session;
        session.open(cs.toString());
        Query q = session.query(text);
        ASSERT_TRUE(q.next());
        QStringList cells;
        for (int k = 0; k < q.columnCount(); ++k)
            cells << q.value(k).toString();
        EXPECT_EQ(cells.join(u'|'), QString::fromUtf8(c.want));
    }
}

// Runs sql and compares its first row (cells joined by '|', NULL for a null) with want, or, when
// want is null, expects the error whose text is errorText (at the start of the message or
// anywhere in it).
void expectRowOrError(tov::db::Connection &db, const char *sql, const QVariantList &params, const char *want,
                      const char *errorText, bool atStart)
{
    try {
        Query q = db.query(QString::fromUtf8(sql), params);
        QStringList cells;
        if (q.next())
            for (int k = 0; k < q.columnCount(); ++k)
                cells << (q.value(k).isNull() ? QStringLiteral("NULL") : q.value(k).toString());
        if (!want)
            ADD_FAILURE() << "no error, gave " << cells.join(u'|').toStdString();
        else
            EXPECT_EQ(cells.join(u'|'), QString::fromUtf8(want));
    } catch (const DbError &e) {
        const QString text = QString::fromUtf8(errorText);
        if (want)
            ADD_FAILURE() << e.message().toStdString();
        else
            EXPECT_TRUE(atStart ? e.message().startsWith(text) : e.message().contains(text)) << e.message().toStdString();
    }
}

// PostgreSQL works out a number expression's type in its support functions, from the same
// formulas the translator writes for SQLite: both must give SQL Server's type for each.
TEST_P(TSqlCases, TheSupportFunctionsTypeFormulasAsTheProgramDoes)
{
    if (engine() != tov::db::Engine::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL's support functions";
    using tov::db::NumberType;
    // The columns of R the formulas name, as c0 .. c5.
    const NumberType columns[] = {{NumberType::Decimal, 18, 2}, {NumberType::Money}, {NumberType::Integer, 10},
                                  {NumberType::Float},          {NumberType::DateTime}, {}};
    const char *names[] = {"TUTAR", "FIYAT", "ADET", "KUR", "GIRIS", "ADI"};
    const char *formulas[] = {
        "c0", "c1", "c2", "c3", "c4", "c5", "/ c0 k1", "* c0 c0", "+ c0 d38,30", "* d38,10 c0", "/ c0 d38,20", "/ d5,1 d2,1",
        "u c0 c1", "u c1 k1", "u c2 c1", "u c2 i19", "u i5 k1", "u c3 c0", "u c4 c2", "u c4 c0", "u c5 c0", "+ c4 k1", "- c4 c4",
        "* c4 k1", "% c0 k1", "% d5,1 k1", "% c2 k1", "% c1 k2", "+ c1 c1", "* c1 d2,1", "/ c1 c2", "* c2 i19", "+ k3 k5",
        "S c0", "S c2", "S i19", "S c1", "S c4", "A c0", "A d10,8", "A c2", "A c1", "W / c0 k1", "W c2", "W c5", "n", "f", "m",
        "+ n c0", "/ S c0 k1", "- c0 A c0", "* / c0 k1 c0", "+ c3 c0", "/ i3 i5", "+", "c9", "d39,2", "d5,6", "x", "+ c0 c0 c0",
        "* d38,38 d38,38", "+ d38,0 d38,38", "u d38,0 d30,30",
        // tinyint and smallint are reckoned in int, but CASE keeps the wider of them.
        "+ i5 i5", "* i3 i3", "- i3 c2", "u i5 i3", "S i5", "+ i19 i5", "s", "+ s k1", "u s c1", "S s", "/ s d2,1",
    };
    auto textOf = [](const NumberType &t) -> QString {
        switch (t.kind) {
        case NumberType::Integer: return QStringLiteral("i%1").arg(t.precision);
        case NumberType::Money: return QStringLiteral("m");
        case NumberType::Decimal: return QStringLiteral("d%1,%2").arg(t.precision).arg(t.scale);
        case NumberType::Float: return QStringLiteral("f");
        case NumberType::DateTime: return QStringLiteral("t");
        default: return QString();
        }
    };
    QVariantList args;
    QString call = QStringLiteral("SELECT public.tsql_numtype(?");
    for (const char *name : names) {
        args << QString::fromLatin1(name) << QStringLiteral("1") << QStringLiteral("R");
        call += QStringLiteral(", ?, ?, ?");
    }
    call += u')';
    for (const char *formula : formulas) {
        SCOPED_TRACE(formula);
        const NumberType want = tov::db::formulaType(formula, [&](int k) { return k >= 0 && k < 6 ? columns[k] : NumberType{}; });
        QVariantList params{QString::fromLatin1(formula)};
        params += args;
        tov::db::Query q = db().queryNative(call, params);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), textOf(want));
    }
}

TEST_P(TSqlCases, DivisionByZeroRaisesAsOnSqlServerAndNullIfStillGivesNull)
{
    struct DivCase {
        const char *sql;
        QVariantList params;
        const char *want; // nullptr: the division by zero error
    };
    // Row 2 gets ADET = 0 first; row 1 has ADET = 3, row 4 ADET NULL.
    const DivCase cases[] = {
        {"SELECT 1 / 0", {}, nullptr},
        {"SELECT 10 / ADET FROM R WHERE ID = 2", {}, nullptr},
        {"SELECT ADET / (ADET - 3) FROM R WHERE ID = 1", {}, nullptr},
        {"SELECT TUTAR / (ADET - 3) FROM R WHERE ID = 1", {}, nullptr},
        {"SELECT KUR / ADET FROM R WHERE ID = 2", {}, nullptr},
        {"SELECT CAST(KUR AS float) / 0.0 FROM R WHERE ID = 1", {}, nullptr},
        {"SELECT FIYAT / r.ADET FROM R r WHERE ID = 2", {}, nullptr},
        {"SELECT ADET % 0 FROM R WHERE ID = 1", {}, nullptr},
        {"SELECT 7 % ADET FROM R WHERE ID = 2", {}, nullptr},
        {"SELECT TUTAR % ADET FROM R WHERE ID = 2", {}, nullptr},
        {"SELECT 2500.5 % (ADET * 2) FROM R WHERE ID = 2", {}, nullptr},
        {"SELECT FIYAT % ? FROM R WHERE ID = 1", {0}, nullptr},
        {"SELECT ID FROM R WHERE TUTAR / ? > 1", {0}, nullptr},
        {"SELECT SUM(TUTAR) / COUNT(CIKIS) FROM R WHERE ID = 3", {}, nullptr},
        {"SELECT 1 / -ADET FROM R WHERE ID = 2", {}, nullptr},
        {"SELECT 100 / (SELECT MIN(ADET) FROM R) FROM R WHERE ID = 1", {}, nullptr},
        {"SELECT 100 * ADET / ADET / (ADET - 3) FROM R WHERE ID = 1", {}, nullptr},
        {"SELECT SUM(TUTAR) / SUM(ADET) FROM R WHERE ID = 2", {}, nullptr},
        {"UPDATE R SET ADET = 10 / ADET WHERE ID = 2", {}, nullptr},
        // Divisors that are not zero, NULL, or NULLIF(x, 0) of a zero give their numbers or NULL.
        {"SELECT 10 / ADET, 10 % ADET, 9 / 2, KUR / 0.5 FROM R WHERE ID = 1", {}, "3|1|4|3"},
        {"SELECT ISNULL(CAST(10 / ADET AS varchar), 'yok'), ISNULL(CAST(ADET / 0 AS varchar), 'yok') FROM R WHERE ID = 4", {}, "yok|yok"},
        {"SELECT COUNT(*) FROM R WHERE 10 / NULLIF(ADET, 0) > 1 OR TUTAR / NULLIF(ADET - 3, 0) IS NULL", {}, "3"},
        {"SELECT ISNULL(CAST(1 / NULLIF(0, 0) AS varchar), 'yok')", {}, "yok"},
        {"SELECT ISNULL(CAST(TUTAR % ADET AS varchar), 'yok'), TUTAR % 7 FROM R WHERE ID = 4", {}, "yok|NULL"},
        {"SELECT CASE WHEN ADET = 0 THEN 0 ELSE 10 / ADET END FROM R WHERE ID = 2", {}, "0"},
    };
    for (const DivCase &c : cases) {
        SCOPED_TRACE(c.sql);
        db().begin();
        db().exec(QStringLiteral("UPDATE R SET ADET = 0 WHERE ID = 2"));
        expectRowOrError(db(), c.sql, c.params, c.want, kDivideByZeroText, false);
        db().rollback();
    }
}

TEST_P(TSqlCases, NumberCastsFailAsOnSqlServerAndTryGivesNull)
{
    struct ConvCase {
        const char *sql;
        const char *want;  // nullptr: the error
        const char *error; // its text's start
    };
    const char *const noNumber = kConversionFailedText, *const overflow = kArithmeticOverflowText,
                      *const notAllowed = kConversionNotAllowedText;
    // Row 4's ADI ('ömer ') holds no number; #d holds a date, a time, a text holding a date and
    // a smallmoney near the top of its range.
    db().exec(QStringLiteral("CREATE TABLE #d (ID int, D date, T time, V varchar(20), S smallmoney)\n"
                             "INSERT INTO #d VALUES (1, '2024-03-05', '10:30:00', '2024-03-05', 200000.5)"));
    const ConvCase cases[] = {
        {"SELECT CAST('abc' AS int)", nullptr, noNumber},
        {"SELECT CONVERT(int, 'abc')", nullptr, noNumber},
        {"SELECT CAST('1.5' AS int)", nullptr, noNumber},
        {"SELECT CAST('1e3' AS int)", nullptr, noNumber},
        {"SELECT CAST('1,5' AS int)", nullptr, noNumber},
        {"SELECT CAST('12abc' AS bigint)", nullptr, noNumber},
        {"SELECT CAST('abc' AS decimal(10,2))", nullptr, noNumber},
        {"SELECT CAST('' AS decimal(10,2))", nullptr, noNumber},
        {"SELECT CAST('1e3' AS decimal(10,2))", nullptr, noNumber},
        {"SELECT CAST('NaN' AS decimal(10,2))", nullptr, noNumber},
        {"SELECT CAST('1,250' AS decimal(10,2))", nullptr, noNumber},
        {"SELECT CONVERT(numeric(10,2), '1.2.3')", nullptr, noNumber},
        {"SELECT CAST('abc' AS float)", nullptr, noNumber},
        {"SELECT CONVERT(float, '1e')", nullptr, noNumber},
        {"SELECT CAST('Infinity' AS float)", nullptr, noNumber},
        {"SELECT CAST('NaN' AS float)", nullptr, noNumber},
        {"SELECT CAST('0x10' AS float)", nullptr, noNumber},
        {"SELECT CAST('abc' AS money)", nullptr, noNumber},
        {"SELECT CAST(ADI AS int) FROM R WHERE ID = 4", nullptr, noNumber},
        {"SELECT CAST(ADI AS decimal(10,2)) FROM R WHERE ID = 4", nullptr, noNumber},
        {"SELECT CONVERT(float, ADI) FROM R WHERE ID = 4", nullptr, noNumber},
        {"SELECT SUM(CAST(ADI AS int)) FROM R", nullptr, noNumber},
        // A text holding a date-time is a text, not a date-time.
        {"SELECT CAST(V AS int) FROM #d", nullptr, noNumber},
        {"SELECT CAST(V AS float) FROM #d", nullptr, noNumber},
        {"SELECT CAST(CONVERT(varchar(20), GIRIS, 120) AS float) FROM R WHERE ID = 1", nullptr, noNumber},
        {"SELECT CAST('2024-03-05' AS int)", nullptr, noNumber},
        // Numbers, and texts holding them, too large for the type.
        {"SELECT CAST('9999999999' AS int)", nullptr, overflow},
        {"SELECT CAST(3000000000 AS int)", nullptr, overflow},
        {"SELECT CAST(-2147483649 AS int)", nullptr, overflow},
        {"SELECT CAST(2147483647 + 1 AS int)", nullptr, overflow},
        {"SELECT CAST(40000 AS smallint)", nullptr, overflow},
        {"SELECT CAST(300 AS tinyint)", nullptr, overflow},
        {"SELECT CAST(-1 AS tinyint)", nullptr, overflow},
        {"SELECT CAST('256' AS tinyint)", nullptr, overflow},
        {"SELECT CAST(ADET * 100 AS tinyint) FROM R WHERE ID = 1", nullptr, overflow},
        {"SELECT CAST(KUR * 1e10 AS int) FROM R WHERE ID = 1", nullptr, overflow},
        {"SELECT CAST(1e19 AS bigint)", nullptr, overflow},
        // smallmoney holds -214,748.3648 .. 214,748.3647.
        {"SELECT CAST(214748.3648 AS smallmoney)", nullptr, overflow},
        {"SELECT CAST('-214748.3649' AS smallmoney)", nullptr, overflow},
        {"SELECT CONVERT(smallmoney, FIYAT * 200) FROM R WHERE ID = 1", nullptr, overflow},
        {"SELECT CAST(214748.3647 AS smallmoney), CAST(-214748.36484 AS smallmoney), TRY_CAST(300000 AS smallmoney), TRY_CONVERT(smallmoney, '-214748.3649')",
         "214748.3647|-214748.3648|NULL|NULL", nullptr},
        {"SELECT CAST('99999999999999999999' AS bigint)", nullptr, overflow},
        {"SELECT CAST(GIRIS AS smallint) FROM R WHERE ID = 1", nullptr, overflow},
        {"SELECT CAST(1000 AS decimal(3,0))", nullptr, overflow},
        {"SELECT CAST(99.995 AS decimal(4,2))", nullptr, overflow},
        {"SELECT CAST('12345.6' AS decimal(5,2))", nullptr, overflow},
        {"SELECT CAST(TUTAR AS decimal(5,2)) FROM R WHERE ID = 1", nullptr, overflow},
        {"SELECT CONVERT(numeric(4,1), KUR * 1000) FROM R WHERE ID = 1", nullptr, overflow},
        // A date or a time is no number at all, not even in TRY_CAST; a date-time is its day number.
        {"SELECT CAST(D AS int) FROM #d", nullptr, notAllowed},
        {"SELECT CONVERT(bigint, D) FROM #d", nullptr, notAllowed},
        {"SELECT TRY_CAST(D AS float) FROM #d", nullptr, notAllowed},
        {"SELECT TRY_CAST(T AS int) FROM #d", nullptr, notAllowed},
        {"SELECT CAST(D AS decimal(10,2)) FROM #d", nullptr, notAllowed},
        {"SELECT CAST(GIRIS AS money), TRY_CAST(GIRIS AS decimal(12,4)), CONVERT(numeric(10,2), CIKIS), CAST(GIRIS AS decimal(5,0)) FROM R WHERE ID = 1",
         "45354.6042|45354.6042|45357.46|45355", nullptr},
        {"SELECT CAST(GIRIS AS decimal(4,0)) FROM R WHERE ID = 1", nullptr, overflow},
        {"SELECT TRY_CAST('abc' AS int), TRY_CONVERT(int, '1.5'), TRY_CAST(' 12 ' AS int), TRY_CAST(ADI AS float) FROM R WHERE ID = 4", "NULL|NULL|12|NULL", nullptr},
        {"SELECT TRY_CONVERT(decimal(10,2), 'abc'), TRY_CAST('2.5' AS float)", "NULL|2.5", nullptr},
        {"SELECT TRY_CAST(V AS float), TRY_CAST(V AS int), TRY_CAST(ID AS tinyint) FROM #d", "NULL|NULL|1", nullptr},
        {"SELECT CAST(NULL AS int), CAST(ADET AS int), CAST(TUTAR AS int), CAST(KUR AS tinyint), CAST(GIRIS AS float) FROM R WHERE ID = 4", "NULL|NULL|NULL|0|NULL", nullptr},
    };
    for (const ConvCase &c : cases) {
        SCOPED_TRACE(c.sql);
        expectRowOrError(db(), c.sql, {}, c.want, c.error ? c.error : "", true);
    }
    // The whole text names the types, alike on every engine.
    const std::pair<const char *, const char *> texts[] = {
        {"SELECT CAST('9999999999' AS int)", "Aritmetik taşma hatası: sayı veri türüne sığmıyor (int)."},
        {"SELECT CAST(ADET * 100 AS tinyint) FROM R WHERE ID = 1", "Aritmetik taşma hatası: sayı veri türüne sığmıyor (tinyint)."},
        {"SELECT CAST(1000 AS decimal(3,0))", "Aritmetik taşma hatası: sayı veri türüne sığmıyor (decimal)."},
        {"SELECT CAST(-300000 AS smallmoney)", "Aritmetik taşma hatası: sayı veri türüne sığmıyor (smallmoney)."},
        {"SELECT CAST(D AS int) FROM #d", "Bu dönüştürme yapılamaz: date türü int türüne çevrilemez."},
        {"SELECT CAST(T AS float) FROM #d", "Bu dönüştürme yapılamaz: time türü float türüne çevrilemez."},
    };
    for (const auto &[sql, text] : texts) {
        SCOPED_TRACE(sql);
        try {
            db().query(QString::fromUtf8(sql)).next();
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(text));
        }
    }
    // Arithmetic of smallmoney with smallmoney or a whole number stays smallmoney, within its
    // range at each step, as on SQL Server; with money it is money, its SUM and AVG are money.
    // A value beyond the range is not stored either.
    expectRowOrError(db(), "SELECT S / 3, S - 100000, CONVERT(varchar, S), -S, S + r.FIYAT, 1 - S FROM #d JOIN R r ON r.ID = 2", {},
                     "66666.8333|100000.5|200000.50|-200000.5|200600.75|-199999.5", "", true);
    expectRowOrError(db(), "SELECT SUM(S), MIN(S), MAX(S), AVG(S), CONVERT(varchar, MAX(S)), CONVERT(varchar, SUM(S) + SUM(S)) FROM #d", {},
                     "200000.5|200000.5|200000.5|200000.5|200000.50|400001.00", "", true);
    // A whole number meeting smallmoney is converted to it first: beyond the range it overflows,
    // though the step's result would fit.
    for (const char *sql : {"SELECT S + S FROM #d", "SELECT S * 2 AS X FROM #d", "SELECT 3 * S FROM #d", "UPDATE #d SET S = S * 1000",
                            "SELECT S - 400000 FROM #d", "SELECT S / 400000 FROM #d", "SELECT ID FROM #d WHERE S - 400000 < 0",
                            "UPDATE #d SET S = S + 14748.3648", "INSERT INTO #d (ID, S) VALUES (2, 300000)",
                            "INSERT INTO #d (ID, S) VALUES (2, -214748.3649)", "INSERT INTO #d (ID, S) SELECT 2, S * 2 FROM #d"}) {
        SCOPED_TRACE(sql);
        expectRowOrError(db(), sql, {}, nullptr, "Aritmetik taşma hatası: sayı veri türüne sığmıyor (smallmoney).", true);
    }
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE #d SET S = S + 14747.8647")), 1);
    expectRowOrError(db(), "SELECT S FROM #d", {}, "214748.3647", "", true);
}

TEST_P(TSqlCases, WholeNumberParametersAreIntsOrBigintsByTheirValues)
{
    // The caller's whole numbers are ints in arithmetic when they fit one, as SQL Server types a
    // parameter by its value: past int they overflow as an int does. A value beyond int is a
    // bigint, which overflows only past 64 bits. One text meets both kinds of value in turn,
    // so a translation kept for one is not used for the other.
    const char *const intOverflow = "Aritmetik taşma hatası: sayı veri türüne sığmıyor (int).";
    const char *const bigintOverflow = "Aritmetik taşma hatası: sayı veri türüne sığmıyor (bigint).";
    const qlonglong big = 3000000000LL;
    struct ParamCase {
        const char *sql;
        QVariantList params;
        const char *want; // nullptr: the overflow error
        const char *error = nullptr;
    };
    const ParamCase cases[] = {
        {"SELECT ? + 1", {2147483647}, nullptr, intOverflow},
        {"SELECT ? + 1", {big}, "3000000001"},
        {"SELECT ? + 1", {qlonglong(2147483647)}, nullptr, intOverflow},
        {"SELECT ? + 1", {-big}, "-2999999999"},
        {"SELECT ADET * ? FROM R WHERE ID = 1", {1000000000}, nullptr, intOverflow},
        {"SELECT ADET * ? FROM R WHERE ID = 1", {big}, "9000000000"},
        {"SELECT ? - ADET FROM R WHERE ID = 1", {-2147483647}, nullptr, intOverflow},
        {"SELECT -ADET * ? FROM R WHERE ID = 1", {715827883}, nullptr, intOverflow},
        {"SELECT ? * 4", {qlonglong(3000000000000000000LL)}, nullptr, bigintOverflow},
        {"DECLARE @p int = ?\nSELECT @p + ADET FROM R WHERE ID = 1", {2147483647}, nullptr, intOverflow},
        {"DECLARE @p bigint = ?\nSELECT @p + ?, ? + 1 FROM R WHERE ID = 1", {big, 1, 5}, "3000000001|6"},
        {"SELECT ? + 1, ADET * ?, ? - ADET, ? / ADET FROM R WHERE ID = 1", {2147483646, 700000000, -2147483645, 7}, "2147483647|2100000000|-2147483648|2"},
        {"SELECT ? + 1, ADET * ?, ? - ADET FROM R WHERE ID = 1", {2147483646, big, 2147483647}, "2147483647|9000000000|2147483644"},
        // Compared with an int column, a bigint finds no row where an int would not fit.
        {"SELECT COUNT(*) FROM R WHERE ID = ? OR ADET = ?", {big, 2}, "2"},
        {"SELECT COUNT(*) FROM R WHERE ID < ?", {big}, "4"},
    };
    for (const ParamCase &c : cases) {
        SCOPED_TRACE(c.sql);
        SCOPED_TRACE(c.params.constFirst().toString().toStdString());
        expectRowOrError(db(), c.sql, c.params, c.want, c.error, true);
    }
    // Stored, a bigint overflows an int column and fills a bigint one.
    db().exec(QStringLiteral("CREATE TABLE #b (I int, B bigint)"));
    for (const char *store : {"INSERT INTO #b (I, B) VALUES (?, 1)", "UPDATE R SET ADET = ? WHERE ID = 1"}) {
        SCOPED_TRACE(store);
        try {
            db().exec(QString::fromUtf8(store), {big});
            ADD_FAILURE() << "stored";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(kArithmeticOverflowText))) << e.message().toStdString();
        }
    }
    db().exec(QStringLiteral("INSERT INTO #b (I, B) VALUES (?, ?)"), {7, big});
    expectRowOrError(db(), "SELECT I, B FROM #b", {}, "7|3000000000", nullptr, true);
    db().exec(QStringLiteral("DROP TABLE #b"));
}

TEST_P(TSqlCases, ATableVariableLivesForItsTextOnly)
{
    const QString text = QStringLiteral("DECLARE @t TABLE (ODA varchar(10) PRIMARY KEY, N int IDENTITY)\n"
                                        "INSERT @t SELECT ADI FROM R WHERE ID <= ?\n"
                                        "SELECT COUNT(*), MAX(N) FROM @t");
    auto counts = [&](int upTo) {
        Query q = db().query(text, {upTo});
        EXPECT_TRUE(q.next());
        return q.value(0).toString() + u'|' + q.value(1).toString();
    };
    // The second text declares the name again: a new, empty table, whose IDENTITY starts anew.
    EXPECT_EQ(counts(3), QStringLiteral("3|3"));
    EXPECT_EQ(counts(1), QStringLiteral("1|1"));
    // Another text does not know it.
    try {
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM @t"));
        ADD_FAILURE() << "a table variable of another text was read";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Untranslatable);
        EXPECT_TRUE(e.message().contains(QStringLiteral("@t"))) << e.message().toStdString();
    }
    // A result still held keeps its table until it is let go; the texts run meanwhile (one
    // declaring the name again among them) see their own. (A result read to its end first:
    // PostgreSQL's connection runs one statement at a time.)
    {
        Query open = db().query(QStringLiteral("DECLARE @t TABLE (ID int)\nINSERT @t SELECT ID FROM R\nSELECT ID FROM @t ORDER BY ID"));
        int ids = 0;
        while (open.next())
            ++ids;
        EXPECT_EQ(ids, 4);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM R")).toInt(), 4);
        EXPECT_EQ(counts(2), QStringLiteral("2|2"));
    }
    EXPECT_EQ(counts(2), QStringLiteral("2|2"));
    // A text that fails leaves no table behind, inside a transaction and out of it.
    const QString failing = QStringLiteral("DECLARE @t TABLE (ODA varchar(10) PRIMARY KEY, N int IDENTITY)\n"
                                           "INSERT @t VALUES ('a')\nINSERT @t VALUES ('a')");
    for (bool transaction : {false, true}) {
        if (transaction)
            db().begin();
        EXPECT_THROW(db().exec(failing), DbError);
        if (transaction)
            db().rollback();
        EXPECT_EQ(counts(4), QStringLiteral("4|4"));
    }
    // A CHECK of the declaration holds, and its failure reads in Turkish on both engines.
    try {
        db().exec(QStringLiteral("DECLARE @t TABLE (ODA varchar(10), TUTAR money CHECK (TUTAR > 0))\nINSERT @t VALUES ('101', 0)"));
        ADD_FAILURE() << "the CHECK let the row in";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CHECK kısıtlaması ihlali"))) << e.message().toStdString();
    }
    // Tables the texts left are gone once the connection reads no result of theirs.
    const QString temps = engine() == Engine::PostgreSQL
                              ? QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_class WHERE relname LIKE '@%' AND relnamespace = pg_my_temp_schema()")
                              : QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE '@%'");
    db().exec(QStringLiteral("UPDATE R SET ADET = ADET WHERE ID = 1"));
    Query left = db().queryNative(temps);
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.value(0).toInt(), 0);
}

TOV_ENGINE_TEST_SUITE(TSqlCases);

} // namespace
