// The statements of the card road that find a guest or a key-log row by card number must go
// through the card-number indexes on a database the engine has no statistics of (no ANALYZE ever
// run, as on a hotel's file): a whole-table scan costs a second per card at a million guests.
// The statements are the ones the station really runs, recorded as it writes, reads and erases a
// card, and asked of the engine's planner as they are translated for it.
#include "doorcard/StationFixture.h"
#include "doorcard/CardOperations.h"
#include "platform/db/TSqlTranslator.h"

using namespace tov::doorcard;
using tov::db::Engine;

namespace {

struct StatementRecorder : tov::db::ConnectionObserver {
    QStringList texts;
    void beforeStatement(tov::db::Connection &, const QString &tsql) override { texts << tsql; }
};

class CardQueryPlanTest : public tov::test::StationTest {
protected:
    // The planner's text for one statement of the engine's own SQL.
    QString plan(const QString &sql)
    {
        auto &db = sdm().DB;
        const bool sqlite = db.engine() == Engine::SQLite;
        QStringList lines;
        auto q = db.queryNative((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
        while (q.next())
            lines << q.value(sqlite ? 3 : 0).toString();
        return lines.join(u'\n');
    }
};

TEST_P(CardQueryPlanTest, StatementsByCardNumberUseTheIndexWithoutStatistics)
{
    auto &db = sdm().DB;
    if (db.engine() == Engine::PostgreSQL) {
        // The demo hotel's tables are a few pages, which any planner reads whole; the question is
        // whether the statement can use the index at all, so a scan is priced out.
        db.execNative(QStringLiteral("SET enable_seqscan = off"));
    } else {
        ASSERT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'sqlite_stat%'")).toInt(), 0)
            << "the file must have no statistics";
    }

    StatementRecorder recorder;
    db.addObserver(&recorder);
    const GuestRow guest = row(1001, 1);
    station_->WriteGuestCard(guest);
    station_->ReadCard();
    station_->EraseCard(guest);
    db.removeObserver(&recorder);

    int checked = 0;
    for (const QString &tsql : recorder.texts) {
        const qsizetype where = tsql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
        if (where < 0 || !tsql.mid(where).contains(QLatin1String("MKARTNO"), Qt::CaseInsensitive))
            continue;
        SCOPED_TRACE(tsql.toStdString());
        const auto steps = tov::db::TSqlTranslator::translate(tsql, db.engine());
        ASSERT_EQ(steps->size(), 1);
        const QString text = plan(steps->front().sql);
        EXPECT_TRUE(text.contains(QLatin1String("IX_REZKISI_MKARTNO"), Qt::CaseInsensitive)) << text.toStdString();
        ++checked;
    }
    // The booking's check of the number, the reading's guest, the erasing's lookup and unbooking.
    EXPECT_EQ(checked, 4) << recorder.texts.join(u'\n').toStdString();
}

TOV_ENGINE_TEST_SUITE(CardQueryPlanTest);

} // namespace
