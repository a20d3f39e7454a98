// The table of T-SQL cases (tests/fixtures/tsql/cases.sql) run through the connection: each
// gives the rows SQL Server gives, or is refused by the translator naming the construct, with
// its line and column, in Turkish.
#include "TSqlTranslatorFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/TSqlTranslator.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <cmath>

using namespace tov::db;
using tov::test::EngineTest;

namespace {

struct Case {
    QString name;
    int line = 0;
    QString run;
    QString query;
    QStringList rows;
    QString refused;                // on every engine
    QHash<QString, QString> refusedOn; // engine name -> words
    QHash<QString, QString> gapOn;     // engine name -> what still differs there
};

QVector<Case> loadCases()
{
    const QString all = QString::fromUtf8(tov::test::tsql::readFile(QStringLiteral("tests/fixtures/tsql/cases.sql")));
    const QStringList lines = all.split(u'\n');
    QVector<Case> cases;
    enum class Into { None, Run, Query, Rows } into = Into::None;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.startsWith(u"-- case:")) {
            cases.append(Case{});
            cases.back().name = line.mid(8).trimmed();
            cases.back().line = i + 1;
            into = Into::None;
            continue;
        }
        if (cases.isEmpty())
            continue;
        Case &c = cases.back();
        if (line == u"-- run:") {
            into = Into::Run;
        } else if (line == u"-- query:") {
            into = Into::Query;
        } else if (line == u"-- rows:") {
            into = Into::Rows;
        } else if (line.startsWith(u"-- refused on ")) {
            const QString rest = line.mid(14);
            c.refusedOn.insert(rest.section(u':', 0, 0).trimmed(), rest.section(u':', 1).trimmed());
            into = Into::None;
        } else if (line.startsWith(u"-- known gap on ")) {
            const QString rest = line.mid(16);
            c.gapOn.insert(rest.section(u':', 0, 0).trimmed(), rest.section(u':', 1).trimmed());
            into = Into::None;
        } else if (line.startsWith(u"-- refused:")) {
            c.refused = line.mid(11).trimmed();
            into = Into::None;
        } else if (line.startsWith(u"-- ")) {
            into = Into::None;
        } else if (into == Into::Run) {
            c.run += line + u'\n';
        } else if (into == Into::Query) {
            c.query += line + u'\n';
        } else if (into == Into::Rows && !line.isEmpty()) {
            if (line != u"(none)")
                c.rows << line;
        }
    }
    return cases;
}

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

ColumnInfo col(const char *name, FieldType type, int size = 0, int precision = 0, int scale = 0)
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.precision = precision;
    c.scale = scale;
    return c;
}

class TSqlCases : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TableSpec r;
        r.name = QStringLiteral("R");
        r.keyColumn = QStringLiteral("ID");
        r.keyKind = KeyKind::Integer;
        r.columns = {col("ID", FieldType::Integer),        col("ADI", FieldType::Text, 30),
                     col("GIRIS", FieldType::DateTime),    col("CIKIS", FieldType::DateTime),
                     col("TUTAR", FieldType::Decimal, 0, 18, 2), col("ADET", FieldType::Integer),
                     col("KUR", FieldType::Float)};
        db().dialect().createTable(r);
        TableSpec p;
        p.name = QStringLiteral("P");
        p.keyColumn = QStringLiteral("ID");
        p.keyKind = KeyKind::Integer;
        p.columns = {col("ID", FieldType::Integer), col("RID", FieldType::Integer), col("TUTAR", FieldType::Decimal, 0, 18, 2)};
        db().dialect().createTable(p);
        db().exec(QStringLiteral("INSERT INTO R (ID, ADI, GIRIS, CIKIS, TUTAR, ADET, KUR) VALUES "
                                 "(1, 'Ali', '2024-03-05 14:30:00', '2024-03-08 11:00:00', 2500.00, 3, 1.5), "
                                 "(2, 'Ayşe', '2024-03-06 00:00:00', '2024-03-07 00:00:00', 1200.50, 2, 2.25), "
                                 "(3, 'Işık', '2024-02-29 09:15:00', NULL, 100.00, 2, NULL), "
                                 "(4, 'ömer ', NULL, NULL, NULL, NULL, 0.1)"));
        db().exec(QStringLiteral("INSERT INTO P (ID, RID, TUTAR) VALUES (1, 1, 1000.00), (2, 1, 500.00), (3, 2, 1200.50)"));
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
    const QVector<Case> cases = loadCases();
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

TOV_ENGINE_TEST_SUITE(TSqlCases);

} // namespace
