// Writing rows back: the statements a post or delete generates, their checks, cached changes.
#include "DataSetFixture.h"

using namespace tov::db;
using tov::test::DataSetFixture;

namespace {

// Collects the statements a connection runs.
struct Statements : ConnectionObserver {
    QStringList all;
    void beforeStatement(Connection &, const QString &sql) override { all << sql; }
    QStringList writes() const
    {
        QStringList out;
        for (const QString &s : all)
            if (s.startsWith(u"INSERT") || s.startsWith(u"UPDATE") || s.startsWith(u"DELETE"))
                out << s.section(u' ', 0, 0);
        return out;
    }
};

class DataSetPostTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        makeGuests();
        addSixGuests();
    }
    std::unique_ptr<DataSet> guests(bool cached = false)
    {
        auto ds = std::make_unique<DataSet>();
        ds->setConnection(&db());
        ds->setCachedUpdates(cached);
        ds->setCommandText(QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"));
        ds->open();
        return ds;
    }
    QStringList surnames() { return texts(QStringLiteral("SELECT SOYADI FROM MISAFIR ORDER BY MISAFIRID")); }
    int guestCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MISAFIR")).toInt(); }
};

TEST(DataSetTableName, TakenFromASimpleSelectOnly)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SELECT * FROM MISAFIR", "MISAFIR"},
        {"select adi, soyadi from misafir where odano = '101'", "misafir"},
        {"SELECT  * FROM [KAPIKILITODALAR] WITH(NOLOCK)  WHERE ( (ODANO='101') ) ORDER BY ODANO ", "KAPIKILITODALAR"},
        {"SELECT TOP 10 * FROM dbo.MISAFIR M ORDER BY ADI", "dbo.MISAFIR"},
        {"SELECT * FROM RAZEZOVURI..SUBELER", "RAZEZOVURI..SUBELER"},
        {"SELECT * FROM MISAFIR WHERE ODANO IN (SELECT ODANO FROM ODALAR)", "MISAFIR"},
        {"SELECT 'FROM X' AS A, [FROM] FROM T -- FROM Y", "T"},
        {"SELECT * FROM MISAFIR AS M WHERE M.ADI = 'A'", "MISAFIR"},
        {"SELECT * FROM A, B", ""},
        {"SELECT * FROM A JOIN B ON A.X = B.X", ""},
        {"SELECT * FROM A LEFT OUTER JOIN B ON A.X = B.X", ""},
        {"SELECT DISTINCT ODANO FROM MISAFIR", ""},
        {"SELECT ODANO, COUNT(*) FROM MISAFIR GROUP BY ODANO", ""},
        {"SELECT * FROM A UNION SELECT * FROM B", ""},
        {"SELECT 1", ""},
        {"EXEC SPREADID2 'A', 'B'", ""},
    };
    for (const auto &[sql, table] : cases) {
        DataSet ds;
        ds.setCommandText(QString::fromUtf8(sql));
        EXPECT_EQ(ds.updateTableName().toStdString(), table) << sql;
    }
    DataSet named;
    named.setCommandText(QStringLiteral("SELECT * FROM A JOIN B ON A.X = B.X"));
    named.setTableName(QStringLiteral("A"));
    EXPECT_EQ(named.updateTableName(), QStringLiteral("A"));
}

TEST_P(DataSetPostTest, InsertReadsBackTheIdentityAndTheServersDefaults)
{
    auto ds = guests();
    Statements seen;
    db().addObserver(&seen);
    const QString hostile = QStringLiteral("O'Neil'); DELETE FROM MISAFIR; --");
    ds->append();
    ds->fieldByName("ADI").setValue(QStringLiteral("Yeni"));
    ds->fieldByName("SOYADI").setValue(hostile);
    ds->post();
    db().removeObserver(&seen);

    const int id = ds->fieldByName("MISAFIRID").asInteger();
    EXPECT_GT(id, 6);
    EXPECT_EQ(ds->fieldByName("DURUM").asString(), QStringLiteral("R"));
    EXPECT_EQ(ds->fieldByName("AKTIF").asInteger(), 1);
    EXPECT_EQ(ds->fieldByName("MISAFIRID").oldValue().toInt(), id);
    EXPECT_EQ(guestCount(), 7);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE MISAFIRID = ?"), {id}).toString(), hostile);
    // Values travel as bound parameters, never inside the statement text.
    for (const QString &s : seen.all)
        EXPECT_FALSE(s.contains(u"Neil")) << s.toStdString();
    EXPECT_EQ(seen.writes(), QStringList{"INSERT"});
    EXPECT_EQ(ds->recordCount(), 7);
    EXPECT_EQ(ds->recNo(), 7);
}

TEST_P(DataSetPostTest, EditFindsTheRowByItsOldKeyAndSetsOnlyWhatChanged)
{
    makeRooms();
    auto ds = openSql(QStringLiteral("SELECT * FROM ODALAR ORDER BY ODANO"));
    Statements seen;
    db().addObserver(&seen);
    ds->edit();
    ds->fieldByName("ODANO").setValue(QStringLiteral("111"));
    ds->fieldByName("TIPI").setValue(QStringLiteral("KNG"));
    ds->post();
    // The key changed again: the new old key is the one just written.
    ds->edit();
    ds->fieldByName("KAT").setValue(3);
    ds->post();
    db().removeObserver(&seen);
    EXPECT_EQ(texts(QStringLiteral("SELECT ODANO + ':' + TIPI + ':' + CAST(KAT AS VARCHAR(5)) FROM ODALAR ORDER BY ODANO")),
              (QStringList{"102:SGL:1", "111:KNG:3", "201:TRP:2"}));
    QStringList updates;
    for (const QString &s : seen.all)
        if (s.startsWith(u"UPDATE"))
            updates << s;
    ASSERT_EQ(updates.size(), 2);
    EXPECT_FALSE(updates[0].contains(u"KAT")) << updates[0].toStdString();
    EXPECT_FALSE(updates[1].contains(u"TIPI")) << updates[1].toStdString();

    // An edit that changes nothing writes nothing.
    seen.all.clear();
    db().addObserver(&seen);
    ds->edit();
    ds->fieldByName("TIPI").setValue(QStringLiteral("KNG"));
    ds->post();
    db().removeObserver(&seen);
    EXPECT_TRUE(seen.writes().isEmpty());
}

TEST_P(DataSetPostTest, DeleteRemovesTheRowAndMovesToTheNext)
{
    auto ds = guests();
    ds->next();
    ds->deleteRecord();
    EXPECT_EQ(ds->fieldByName("ADI").asString(), QStringLiteral("Işık"));
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_EQ(guestCount(), 5);
    ds->last();
    ds->deleteRecord();
    EXPECT_EQ(ds->fieldByName("ADI").asString(), QStringLiteral("Maria"));
    EXPECT_TRUE(ds->eof()); // deleting the last row ends a "while not eof" walk
    int n = 0;
    for (ds->first(); !ds->eof(); ++n)
        ds->deleteRecord();
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(guestCount(), 0);
}

TEST_P(DataSetPostTest, AChangeOfAnotherStationIsNoticedAndNothingIsLost)
{
    auto other = openSecond();
    auto ds = guests();
    const QStringList before = surnames();

    // Another station deletes the row being edited.
    other->exec(QStringLiteral("DELETE FROM MISAFIR WHERE ADI = ?"), {QStringLiteral("Ayşe")});
    ds->edit();
    ds->fieldByName("SOYADI").setValue(QStringLiteral("Yıldız"));
    try {
        ds->post();
        FAIL() << "the post reported success for a row that is gone";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::NoRowMatched);
        EXPECT_EQ(e.message(), QStringLiteral("Kayıt başka bir kullanıcı tarafından değiştirilmiş ya da silinmiş."));
    }
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->fieldByName("SOYADI").asString(), QStringLiteral("Yıldız"));
    ds->cancel();
    EXPECT_THROW(ds->deleteRecord(), DbError);
    EXPECT_EQ(ds->recordCount(), 6);

    // Another station changes the key of the next row.
    makeRooms();
    auto rooms = openSql(QStringLiteral("SELECT * FROM ODALAR ORDER BY ODANO"));
    other->exec(QStringLiteral("UPDATE ODALAR SET ODANO = '122' WHERE ODANO = '101'"));
    rooms->edit();
    rooms->fieldByName("TIPI").setValue(QStringLiteral("KNG"));
    EXPECT_THROW(rooms->post(), DbError);
    EXPECT_EQ(texts(QStringLiteral("SELECT TIPI FROM ODALAR ORDER BY ODANO")), (QStringList{"SGL", "DBL", "TRP"}));
    EXPECT_EQ(surnames(), before.mid(1));
}

TEST_P(DataSetPostTest, ATableWithoutKeyIsAddressedByAllItsValues)
{
    makeRates();
    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
    for (const auto &[code, rate] : {std::pair{"USD", 30.5}, std::pair{"EUR", 33.25}, std::pair{"GBP", 40.0}, std::pair{"GBP", 40.0}})
        db().exec(QStringLiteral("INSERT INTO KUR (DOVIZ, TARIH, KUR) VALUES (?, ?, ?)"), {QString::fromLatin1(code), day, rate});
    auto ds = openSql(QStringLiteral("SELECT * FROM KUR"));
    ASSERT_TRUE(ds->locate(QStringLiteral("DOVIZ"), QStringLiteral("USD")));
    ds->edit();
    ds->fieldByName("KUR").setValue(31.0);
    ds->post();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT KUR FROM KUR WHERE DOVIZ = 'USD'")).toDouble(), 31.0);

    // Two equal rows: the statement would change both, so it does not run.
    ASSERT_TRUE(ds->locate(QStringLiteral("DOVIZ"), QStringLiteral("GBP")));
    ds->edit();
    ds->fieldByName("KUR").setValue(41.0);
    try {
        ds->post();
        FAIL() << "an ambiguous row was written";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"birincil anahtar")) << e.message().toStdString();
    }
    ds->cancel();
    EXPECT_THROW(ds->deleteRecord(), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KUR WHERE DOVIZ = 'GBP' AND KUR = 40")).toInt(), 2);

    ASSERT_TRUE(ds->locate(QStringLiteral("DOVIZ"), QStringLiteral("EUR")));
    ds->deleteRecord();
    EXPECT_EQ(texts(QStringLiteral("SELECT DOVIZ FROM KUR ORDER BY DOVIZ")), (QStringList{"GBP", "GBP", "USD"}));
}

TEST_P(DataSetPostTest, WritingNeedsATable)
{
    makeRooms();
    const QString join = QStringLiteral("SELECT M.*, O.TIPI FROM MISAFIR M JOIN ODALAR O ON O.ODANO = M.ODANO ORDER BY M.MISAFIRID");
    auto ds = openSql(join);
    ds->edit();
    ds->fieldByName("SOYADI").setValue(QStringLiteral("Yeni"));
    try {
        ds->post();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(u"Kayıt veritabanına yazılamaz")) << e.message().toStdString();
    }
    ds->cancel();
    // Named explicitly, the table takes the columns it has; the joined TIPI stays on the client.
    ds->close();
    ds->setTableName(QStringLiteral("MISAFIR"));
    ds->open();
    ds->edit();
    ds->fieldByName("SOYADI").setValue(QStringLiteral("Yeni"));
    ds->fieldByName("TIPI").setValue(QStringLiteral("XXX"));
    ds->post();
    EXPECT_EQ(surnames().value(0), QStringLiteral("Yeni"));
    EXPECT_EQ(texts(QStringLiteral("SELECT TIPI FROM ODALAR WHERE ODANO = '101'")), QStringList{"DBL"});
}

TEST_P(DataSetPostTest, APostErrorHandlerMayMendTheRowAndRetry)
{
    auto ds = guests();
    const QVariant taken = ds->fieldByName("MISAFIRID").value();
    int calls = 0;
    ds->events().onPostError = [&](DataSet &d, const DbError &e, PostErrorAction &action) {
        ++calls;
        EXPECT_EQ(e.kind(), ErrorKind::DuplicateKey);
        d.fieldByName("MISAFIRID").clear();
        action = PostErrorAction::Retry;
    };
    ds->insert();
    ds->fieldByName("ADI").setValue(QStringLiteral("Yeni"));
    ds->fieldByName("MISAFIRID").setValue(taken);
    ds->post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_NE(ds->fieldByName("MISAFIRID").value(), taken);
    EXPECT_EQ(guestCount(), 7);
}

TEST_P(DataSetPostTest, ResyncReadsTheRowAgain)
{
    auto other = openSecond();
    auto ds = guests();
    ds->last();
    other->exec(QStringLiteral("UPDATE MISAFIR SET SOYADI = 'Öztürk', TUTAR = 99 WHERE ADI = ?"), {QStringLiteral("şükrü")});
    EXPECT_EQ(ds->fieldByName("SOYADI").asString(), QStringLiteral("Çelik"));
    ds->resync();
    EXPECT_EQ(ds->fieldByName("SOYADI").asString(), QStringLiteral("Öztürk"));
    EXPECT_EQ(ds->fieldByName("SOYADI").oldValue().toString(), QStringLiteral("Öztürk"));
    EXPECT_DOUBLE_EQ(ds->fieldByName("TUTAR").asFloat(), 99.0);
    EXPECT_EQ(ds->fieldByName("GELIS").value().typeId(), QMetaType::QDateTime);
    EXPECT_TRUE(ds->eof()); // the position flags stay
    other->exec(QStringLiteral("DELETE FROM MISAFIR WHERE ADI = ?"), {QStringLiteral("şükrü")});
    try {
        ds->resync();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::NoRowMatched);
    }
}

// ---------------------------------------------------------------- cached changes

TEST_P(DataSetPostTest, CachedChangesAreWrittenInTheOrderMade)
{
    auto ds = guests(true);
    ds->append();
    ds->fieldByName("ADI").setValue(QStringLiteral("Yeni"));
    ds->post();
    ds->first();
    ds->edit();
    ds->fieldByName("SOYADI").setValue(QStringLiteral("Yıldız"));
    ds->post();
    EXPECT_EQ(ds->updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds->fieldByName("SOYADI").oldValue().toString(), QStringLiteral("Yılmaz"));
    ds->next();
    ds->deleteRecord();
    EXPECT_EQ(ds->pendingCount(), 3);
    EXPECT_EQ(guestCount(), 6);
    EXPECT_EQ(surnames().value(0), QStringLiteral("Yılmaz"));

    Statements seen;
    db().addObserver(&seen);
    ds->applyUpdates();
    db().removeObserver(&seen);
    EXPECT_EQ(seen.writes(), (QStringList{"INSERT", "UPDATE", "DELETE"}));
    EXPECT_EQ(ds->pendingCount(), 0);
    EXPECT_EQ(ds->updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(guestCount(), 6);
    EXPECT_EQ(surnames().value(0), QStringLiteral("Yıldız"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MISAFIR WHERE ADI = 'İsmail'")).toInt(), 0);
    ds->last();
    EXPECT_EQ(ds->fieldByName("ADI").asString(), QStringLiteral("Yeni"));
    EXPECT_GT(ds->fieldByName("MISAFIRID").asInteger(), 6); // the identity the server gave
    EXPECT_EQ(ds->fieldByName("DURUM").asString(), QStringLiteral("R"));
}

TEST_P(DataSetPostTest, CachedChangesOfOneRowCollapse)
{
    auto ds = guests(true);
    // Inserted and deleted again: nothing to write.
    ds->append();
    ds->fieldByName("ADI").setValue(QStringLiteral("Geçici"));
    ds->post();
    ds->deleteRecord();
    // Edited twice: one UPDATE with the last values.
    ds->first();
    for (const char *name : {"Ara", "Son"}) {
        ds->edit();
        ds->fieldByName("SOYADI").setValue(QString::fromUtf8(name));
        ds->post();
    }
    // Inserted, then edited: one INSERT with the final values.
    ds->append();
    ds->fieldByName("ADI").setValue(QStringLiteral("Bir"));
    ds->post();
    ds->edit();
    ds->fieldByName("ADI").setValue(QStringLiteral("İki"));
    ds->post();
    EXPECT_EQ(ds->pendingCount(), 2);
    Statements seen;
    db().addObserver(&seen);
    ds->applyUpdates();
    db().removeObserver(&seen);
    EXPECT_EQ(seen.writes(), (QStringList{"UPDATE", "INSERT"}));
    EXPECT_EQ(surnames().value(0), QStringLiteral("Son"));
    EXPECT_EQ(texts(QStringLiteral("SELECT ADI FROM MISAFIR WHERE MISAFIRID > 6")), QStringList{"İki"});
}

// Many pending changes, most of them taken back again: what is left keeps the order it was
// made in, each row still knows its own change, and both applying and cancelling see only it.
TEST_P(DataSetPostTest, ManyChangesTakenBackLeaveTheRestInOrder)
{
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "apply" : "cancel");
        auto ds = guests(true);
        const QStringList names = columnOf(*ds, QStringLiteral("ADI"));
        for (int i = 0; i < 150; ++i) {
            ds->append();
            ds->fieldByName("ADI").setValue(QStringLiteral("Yeni %1").arg(i));
            ds->post();
        }
        ds->first();
        ds->edit();
        ds->fieldByName("SOYADI").setValue(QStringLiteral("Yıldız"));
        ds->post();
        // Two of every three new rows go again.
        for (ds->first(); !ds->eof();) {
            const QString name = ds->fieldByName("ADI").asString();
            if (name.startsWith(u"Yeni ") && name.mid(5).toInt() % 3 != 0)
                ds->deleteRecord();
            else
                ds->next();
        }
        ASSERT_EQ(ds->recordCount(), 56);
        // A kept new row edited again stays one insert; an edited row edited again one update.
        ASSERT_TRUE(ds->locate(QStringLiteral("ADI"), QStringLiteral("Yeni 3")));
        ds->edit();
        ds->fieldByName("ADI").setValue(QStringLiteral("Üç"));
        ds->post();
        EXPECT_EQ(ds->updateStatus(), UpdateStatus::Inserted);
        ds->first();
        ds->edit();
        ds->fieldByName("ODANO").setValue(QStringLiteral("305"));
        ds->post();
        EXPECT_EQ(ds->updateStatus(), UpdateStatus::Modified);
        EXPECT_EQ(ds->fieldByName("SOYADI").oldValue().toString(), QStringLiteral("Yılmaz"));
        ds->next();
        EXPECT_EQ(ds->updateStatus(), UpdateStatus::Unmodified);
        ds->deleteRecord();
        EXPECT_EQ(ds->pendingCount(), 52);

        if (!apply) {
            ds->cancelUpdates();
            EXPECT_EQ(ds->pendingCount(), 0);
            EXPECT_EQ(columnOf(*ds, QStringLiteral("ADI")), names);
            EXPECT_EQ(guestCount(), 6);
            continue;
        }
        Statements seen;
        db().addObserver(&seen);
        ds->applyUpdates();
        db().removeObserver(&seen);
        QStringList expected(50, QStringLiteral("INSERT"));
        expected << QStringLiteral("UPDATE") << QStringLiteral("DELETE");
        EXPECT_EQ(seen.writes(), expected);
        QStringList added;
        for (int i = 0; i < 150; i += 3)
            added << (i == 3 ? QStringLiteral("Üç") : QStringLiteral("Yeni %1").arg(i));
        EXPECT_EQ(texts(QStringLiteral("SELECT ADI FROM MISAFIR WHERE MISAFIRID > 6 ORDER BY MISAFIRID")), added);
        EXPECT_EQ(texts(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE ODANO = '305'")), QStringList{"Yıldız"});
        EXPECT_EQ(guestCount(), 55);
        EXPECT_EQ(ds->pendingCount(), 0);
    }
}

TEST_P(DataSetPostTest, AFailedApplyKeepsEverythingPendingAndTheDatabaseUnchanged)
{
    auto other = openSecond();
    for (bool callersTransaction : {true, false}) {
        SCOPED_TRACE(callersTransaction ? "caller's transaction" : "own transaction");
        auto ds = guests(true);
        const QStringList before = surnames();
        ds->edit();
        ds->fieldByName("SOYADI").setValue(QStringLiteral("Değişti"));
        ds->post();
        ds->append();
        ds->fieldByName("ADI").setValue(QStringLiteral("Yeni"));
        ds->post();
        ds->first();
        ds->next();
        ds->edit();
        ds->fieldByName("SOYADI").setValue(QStringLiteral("Bu satır gitti"));
        ds->post();
        ds->next();
        ds->deleteRecord();
        ASSERT_EQ(ds->pendingCount(), 4);
        // The third change meets a row another station deleted.
        const QString gone = texts(QStringLiteral("SELECT MISAFIRID FROM MISAFIR ORDER BY MISAFIRID")).value(1);
        other->exec(QStringLiteral("DELETE FROM MISAFIR WHERE MISAFIRID = ?"), {gone.toInt()});
        const QStringList afterOther = surnames();

        if (callersTransaction)
            db().begin();
        try {
            ds->applyUpdates();
            FAIL() << "applied over a deleted row";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::NoRowMatched);
        }
        if (callersTransaction) {
            EXPECT_TRUE(db().inTransaction());
            db().rollback();
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(surnames(), afterOther);
        EXPECT_EQ(ds->pendingCount(), 4);
        ds->first();
        EXPECT_EQ(ds->fieldByName("SOYADI").asString(), QStringLiteral("Değişti"));
        ds->last();
        EXPECT_EQ(ds->fieldByName("ADI").asString(), QStringLiteral("Yeni"));
        EXPECT_TRUE(ds->fieldByName("MISAFIRID").isNull());

        // Given up: the rows are as fetched again.
        ds->cancelUpdates();
        EXPECT_EQ(ds->pendingCount(), 0);
        EXPECT_EQ(columnOf(*ds, QStringLiteral("SOYADI")), before);
        ds->close();
        // Put the table back for the next round.
        db().exec(QStringLiteral("DELETE FROM MISAFIR"));
        addSixGuests();
    }
}

TEST_P(DataSetPostTest, SeveralDatasetsAreWrittenAllOrNothing)
{
    makeRooms();
    auto guestSet = guests(true);
    auto rooms = std::make_unique<DataSet>();
    rooms->setConnection(&db());
    rooms->setCachedUpdates(true);
    rooms->setCommandText(QStringLiteral("SELECT * FROM ODALAR ORDER BY ODANO"));
    rooms->open();

    guestSet->append();
    guestSet->fieldByName("ADI").setValue(QStringLiteral("Yeni"));
    guestSet->post();
    guestSet->first();
    guestSet->deleteRecord();
    rooms->append();
    rooms->fieldByName("ODANO").setValue(QStringLiteral("101")); // taken
    rooms->post();

    db().begin();
    try {
        guestSet->writeUpdates();
        rooms->writeUpdates();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::DuplicateKey);
        db().rollback();
    }
    EXPECT_EQ(guestCount(), 6);
    EXPECT_EQ(guestSet->pendingCount(), 2);
    EXPECT_EQ(rooms->pendingCount(), 1);
    guestSet->last();
    EXPECT_TRUE(guestSet->fieldByName("MISAFIRID").isNull()); // the identity of the rolled back insert is not taken

    rooms->last();
    rooms->edit();
    rooms->fieldByName("ODANO").setValue(QStringLiteral("301"));
    rooms->post();
    db().begin();
    guestSet->writeUpdates();
    rooms->writeUpdates();
    db().commit();
    guestSet->commitUpdates();
    rooms->commitUpdates();
    EXPECT_EQ(guestSet->pendingCount(), 0);
    EXPECT_EQ(rooms->pendingCount(), 0);
    EXPECT_EQ(guestCount(), 6);
    EXPECT_GT(guestSet->fieldByName("MISAFIRID").asInteger(), 6);
    EXPECT_EQ(texts(QStringLiteral("SELECT ODANO FROM ODALAR ORDER BY ODANO")), (QStringList{"101", "102", "201", "301"}));

    // A change after writing and before committing would be lost: refused.
    guestSet->edit();
    guestSet->fieldByName("SOYADI").setValue(QStringLiteral("A"));
    guestSet->post();
    db().begin();
    guestSet->writeUpdates();
    guestSet->edit();
    guestSet->fieldByName("SOYADI").setValue(QStringLiteral("B"));
    guestSet->post();
    EXPECT_THROW(guestSet->commitUpdates(), DbError);
    db().rollback();
    EXPECT_EQ(guestSet->pendingCount(), 1);
    // Switching caching off would orphan the change: refused.
    EXPECT_THROW(guestSet->setCachedUpdates(false), DbError);
    guestSet->applyUpdates();
    EXPECT_EQ(texts(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE ADI = 'Yeni'")), QStringList{"B"});
    guestSet->setCachedUpdates(false);
}

TEST_P(DataSetPostTest, CancelUpdatesBringsTheFetchedRowsBack)
{
    auto ds = guests(true);
    const QStringList names = columnOf(*ds, QStringLiteral("ADI"));
    ds->edit();
    ds->fieldByName("ADI").setValue(QStringLiteral("Değişti"));
    ds->post();
    ds->next();
    ds->deleteRecord();
    ds->deleteRecord();
    ds->append();
    ds->fieldByName("ADI").setValue(QStringLiteral("Yeni"));
    ds->post();
    EXPECT_EQ(ds->recordCount(), 5);
    ds->cancelUpdates();
    EXPECT_EQ(ds->pendingCount(), 0);
    EXPECT_EQ(columnOf(*ds, QStringLiteral("ADI")), names);
    EXPECT_EQ(guestCount(), 6);
}

// A row a post inserts reaches the table as the same values bound to a statement of their own
// would: every type, empty texts and blobs, nulls, a cached post and one written at once.
TEST_P(DataSetPostTest, AnInsertedRowHoldsWhatBoundValuesWouldWrite)
{
    const QStringList columns = {"TAM", "BUYUK", "METIN", "BOS", "RESIM", "ORAN", "TARIH", "GUN", "SAAT", "EVET"};
    for (const char *name : {"BAGLI", "ANINDA", "BEKLEYEN"}) {
        TableSpec t;
        t.name = QString::fromLatin1(name);
        t.keyColumn = QStringLiteral("NO");
        t.keyKind = KeyKind::Identity;
        t.columns = {{QStringLiteral("NO"), FieldType::Integer},         {QStringLiteral("TAM"), FieldType::Integer},
                     {QStringLiteral("BUYUK"), FieldType::BigInt},       {QStringLiteral("METIN"), FieldType::Text, 40},
                     {QStringLiteral("BOS"), FieldType::Text, 10},       {QStringLiteral("RESIM"), FieldType::Blob},
                     {QStringLiteral("ORAN"), FieldType::Float},         {QStringLiteral("TARIH"), FieldType::DateTime},
                     {QStringLiteral("GUN"), FieldType::Date},           {QStringLiteral("SAAT"), FieldType::Time},
                     {QStringLiteral("EVET"), FieldType::Boolean}};
        db().dialect().createTable(t);
    }
    const QVector<QVariantList> rows = {
        {42, qlonglong(9000000000), QStringLiteral("Çağrı Şükrü İıĞğ €"), QStringLiteral(""), QByteArray("\0\x01\xff" "ab", 5), 2.5,
         QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)), QDate(2024, 2, 29), QTime(23, 59, 58), true},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {-7, qlonglong(-1), QStringLiteral("x"), QStringLiteral("y"), QByteArray(""), -0.125, QDateTime(QDate(1999, 12, 31), QTime(0, 0)),
         QDate(1, 1, 1), QTime(0, 0), false},
    };
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    for (const QVariantList &row : rows)
        db().execNative(QStringLiteral("INSERT INTO BAGLI (%1) VALUES (%2)").arg(columns.join(u", "), marks.join(u", ")), row);
    for (const bool cached : {false, true}) {
        auto ds = openSql(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(cached ? u"BEKLEYEN" : u"ANINDA"));
        ds->setCachedUpdates(cached);
        for (const QVariantList &row : rows) {
            ds->append();
            for (int i = 0; i < columns.size(); ++i)
                ds->fieldByName(columns[i]).setValue(row[i]);
            ds->post();
        }
        if (cached)
            ds->applyUpdates();
        EXPECT_EQ(ds->fieldByName("NO").asInteger(), 3) << cached;
    }
    auto read = [&](const char *table) {
        QVector<QVariantList> out;
        Query q = db().queryNative(QStringLiteral("SELECT %1 FROM %2 ORDER BY NO").arg(columns.join(u", "), QString::fromLatin1(table)));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    };
    const QVector<QVariantList> bound = read("BAGLI");
    ASSERT_EQ(bound.size(), rows.size());
    for (const char *table : {"ANINDA", "BEKLEYEN"}) {
        const QVector<QVariantList> posted = read(table);
        ASSERT_EQ(posted.size(), bound.size()) << table;
        for (int r = 0; r < bound.size(); ++r)
            for (int i = 0; i < columns.size(); ++i) {
                EXPECT_EQ(posted[r][i].typeId(), bound[r][i].typeId()) << table << ' ' << r << ' ' << columns[i].toStdString();
                EXPECT_EQ(posted[r][i], bound[r][i]) << table << ' ' << r << ' ' << columns[i].toStdString();
            }
    }
}

TOV_ENGINE_TEST_SUITE(DataSetPostTest);

} // namespace
