// Dataset events, states, cursor and field values.
#include "DataSetFixture.h"

#include <functional>
#include <stdexcept>

using namespace tov::db;
using tov::test::DataSetFixture;

namespace {

// Overrides every hook the way a derived framework dataset does, and records the order.
class RecordingDataSet : public DataSet {
public:
    QStringList log;

protected:
    void doBeforeOpen() override { log << "BeforeOpen"; DataSet::doBeforeOpen(); }
    void doAfterOpen() override { log << "AfterOpen"; DataSet::doAfterOpen(); }
    void doBeforeClose() override { log << "BeforeClose"; DataSet::doBeforeClose(); }
    void doAfterClose() override { log << "AfterClose"; DataSet::doAfterClose(); }
    void doBeforeInsert() override { log << "BeforeInsert"; DataSet::doBeforeInsert(); }
    void doOnNewRecord() override { log << "OnNewRecord"; DataSet::doOnNewRecord(); }
    void doAfterInsert() override { log << "AfterInsert"; DataSet::doAfterInsert(); }
    void doBeforeEdit() override { log << "BeforeEdit"; DataSet::doBeforeEdit(); }
    void doAfterEdit() override { log << "AfterEdit"; DataSet::doAfterEdit(); }
    void doBeforePost() override { log << "BeforePost"; DataSet::doBeforePost(); }
    void doAfterPost() override { log << "AfterPost"; DataSet::doAfterPost(); }
    void doBeforeCancel() override { log << "BeforeCancel"; DataSet::doBeforeCancel(); }
    void doAfterCancel() override { log << "AfterCancel"; DataSet::doAfterCancel(); }
    void doBeforeDelete() override { log << "BeforeDelete"; DataSet::doBeforeDelete(); }
    void doAfterDelete() override { log << "AfterDelete"; DataSet::doAfterDelete(); }
    void doBeforeScroll() override { log << "BeforeScroll"; DataSet::doBeforeScroll(); }
    void doAfterScroll() override { log << "AfterScroll"; DataSet::doAfterScroll(); }
    void doOnPostError(const DbError &e, PostErrorAction &a) override
    {
        log << "OnPostError";
        DataSet::doOnPostError(e, a);
    }
};

class DataSetTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        makeGuests();
        addSixGuests();
    }
    void prepare(RecordingDataSet &ds, const QString &sql = QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"))
    {
        ds.setConnection(&db());
        ds.setCommandText(sql);
    }
};

TEST_P(DataSetTest, EventsFireInThePlatformsOrder)
{
    struct Case {
        const char *name;
        std::function<void(RecordingDataSet &)> setup; // runs before the log is cleared
        std::function<void(RecordingDataSet &)> action;
        QStringList expected;
    };
    auto opened = [](RecordingDataSet &ds) { ds.open(); };
    const std::vector<Case> cases = {
        {"open", {}, opened, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"open empty", {},
         [](RecordingDataSet &ds) {
             ds.setCommandText(QStringLiteral("SELECT * FROM MISAFIR WHERE 1 = 0"));
             ds.open();
         },
         {"BeforeOpen", "AfterOpen"}},
        {"close", opened, [](RecordingDataSet &ds) { ds.close(); }, {"BeforeClose", "AfterClose"}},
        {"close drops an edit quietly", opened,
         [](RecordingDataSet &ds) {
             ds.edit();
             ds.fieldByName("ADI").setValue(QStringLiteral("X"));
             ds.close();
         },
         {"BeforeEdit", "AfterEdit", "BeforeClose", "AfterClose"}},
        {"reopen", opened, [](RecordingDataSet &ds) { ds.open(); },
         {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"next", opened, [](RecordingDataSet &ds) { ds.next(); }, {"BeforeScroll", "AfterScroll"}},
        {"next at the end", [](RecordingDataSet &ds) { ds.open(); ds.last(); }, [](RecordingDataSet &ds) { ds.next(); },
         {"BeforeScroll"}},
        {"prior at the beginning", opened, [](RecordingDataSet &ds) { ds.prior(); }, {"BeforeScroll"}},
        {"edit and post", opened,
         [](RecordingDataSet &ds) {
             ds.edit();
             ds.fieldByName("SOYADI").setValue(QStringLiteral("Yeni"));
             ds.post();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
        {"edit twice is one edit", opened,
         [](RecordingDataSet &ds) {
             ds.edit();
             ds.edit();
         },
         {"BeforeEdit", "AfterEdit"}},
        {"insert and post", opened,
         [](RecordingDataSet &ds) {
             ds.insert();
             ds.fieldByName("ADI").setValue(QStringLiteral("Yeni"));
             ds.post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
        {"append and cancel", opened,
         [](RecordingDataSet &ds) {
             ds.append();
             ds.cancel();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel"}},
        {"delete", opened, [](RecordingDataSet &ds) { ds.deleteRecord(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"delete while inserting cancels", opened,
         [](RecordingDataSet &ds) {
             ds.insert();
             ds.deleteRecord();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel"}},
        {"scrolling posts a modified edit", opened,
         [](RecordingDataSet &ds) {
             ds.edit();
             ds.fieldByName("SOYADI").setValue(QStringLiteral("Yeni"));
             ds.next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"scrolling cancels an untouched insert", opened,
         [](RecordingDataSet &ds) {
             ds.insert();
             ds.first();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel",
          "BeforeScroll", "AfterScroll"}},
        {"edit on an empty dataset inserts",
         [](RecordingDataSet &ds) {
             ds.setCommandText(QStringLiteral("SELECT * FROM MISAFIR WHERE 1 = 0"));
             ds.open();
         },
         [](RecordingDataSet &ds) { ds.edit(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"locate found", opened, [](RecordingDataSet &ds) { ds.locate(QStringLiteral("ODANO"), QStringLiteral("103")); },
         {"BeforeScroll", "AfterScroll"}},
        {"locate not found", opened, [](RecordingDataSet &ds) { ds.locate(QStringLiteral("ODANO"), QStringLiteral("999")); },
         {"BeforeScroll"}},
        {"a failed post", opened,
         [](RecordingDataSet &ds) {
             const QVariant taken = ds.fieldByName("MISAFIRID").value();
             ds.insert();
             ds.fieldByName("ADI").setValue(QStringLiteral("X"));
             ds.fieldByName("MISAFIRID").setValue(taken);
             EXPECT_THROW(ds.post(), DbError);
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "OnPostError"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDataSet ds;
        prepare(ds);
        if (c.setup)
            c.setup(ds);
        ds.log.clear();
        c.action(ds);
        EXPECT_EQ(ds.log, c.expected);
    }
}

TEST_P(DataSetTest, CallbacksRunFromTheDefaultHooks)
{
    DataSet ds;
    ds.setConnection(&db());
    ds.setCommandText(QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"));
    QStringList log;
    ds.events().beforeOpen = [&](DataSet &) { log << "beforeOpen"; };
    ds.events().afterScroll = [&](DataSet &d) { log << "afterScroll " + d.fieldByName("ADI").asString(); };
    ds.events().onNewRecord = [&](DataSet &d) { d.fieldByName("DURUM").setValue(QStringLiteral("I")); };
    ds.open();
    ds.next();
    EXPECT_EQ(log, (QStringList{"beforeOpen", "afterScroll Ayşe", "afterScroll İsmail"}));
    ds.insert();
    EXPECT_EQ(ds.fieldByName("DURUM").asString(), QStringLiteral("I"));
    // Values set while a row is created do not make it modified: leaving it drops it.
    EXPECT_FALSE(ds.isModified());
    ds.first();
    EXPECT_EQ(ds.recordCount(), 6);
}

TEST_P(DataSetTest, AnExceptionInABeforeHookLeavesTheDatasetAsItWas)
{
    struct Case {
        const char *name;
        std::function<void(DataSetEvents &)> arm;
        std::function<void(DataSet &)> action;
        DataSetState state;
        int rows;
    };
    auto stop = [](DataSet &) { throw std::runtime_error("abort"); };
    const std::vector<Case> cases = {
        {"BeforeEdit", [&](DataSetEvents &e) { e.beforeEdit = stop; }, [](DataSet &ds) { ds.edit(); }, DataSetState::Browse, 6},
        {"BeforeInsert", [&](DataSetEvents &e) { e.beforeInsert = stop; }, [](DataSet &ds) { ds.insert(); }, DataSetState::Browse, 6},
        {"OnNewRecord", [&](DataSetEvents &e) { e.onNewRecord = stop; }, [](DataSet &ds) { ds.append(); }, DataSetState::Browse, 6},
        {"BeforePost",
         [&](DataSetEvents &e) { e.beforePost = stop; },
         [](DataSet &ds) {
             ds.edit();
             ds.fieldByName("ADI").setValue(QStringLiteral("Değişti"));
             ds.post();
         },
         DataSetState::Edit, 6},
        {"BeforeDelete", [&](DataSetEvents &e) { e.beforeDelete = stop; }, [](DataSet &ds) { ds.deleteRecord(); },
         DataSetState::Browse, 6},
        {"BeforeScroll", [&](DataSetEvents &e) { e.beforeScroll = stop; }, [](DataSet &ds) { ds.next(); }, DataSetState::Browse, 6},
        {"BeforeClose", [&](DataSetEvents &e) { e.beforeClose = stop; }, [](DataSet &ds) { ds.close(); }, DataSetState::Browse, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataSet ds;
        ds.setConnection(&db());
        ds.setCommandText(QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"));
        ds.open();
        c.arm(ds.events());
        EXPECT_THROW(c.action(ds), std::runtime_error);
        EXPECT_EQ(ds.state(), c.state);
        EXPECT_EQ(ds.recordCount(), c.rows);
        EXPECT_EQ(ds.recNo(), 1);
        ds.events() = DataSetEvents();
        ds.cancel();
        EXPECT_EQ(ds.fieldByName("ADI").asString(), QStringLiteral("Ayşe"));
    }
    EXPECT_EQ(texts(QStringLiteral("SELECT ADI FROM MISAFIR ORDER BY MISAFIRID")).value(0), QStringLiteral("Ayşe"));
    DataSet closed;
    closed.setConnection(&db());
    closed.setCommandText(QStringLiteral("SELECT * FROM MISAFIR"));
    closed.events().beforeOpen = stop;
    EXPECT_THROW(closed.open(), std::runtime_error);
    EXPECT_FALSE(closed.isActive());
}

TEST_P(DataSetTest, CursorFlagsFollowThePlatform)
{
    auto ds = openSql(QStringLiteral("SELECT ADI FROM MISAFIR ORDER BY MISAFIRID"));
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    EXPECT_EQ(ds->recNo(), 1);
    ds->next();
    EXPECT_FALSE(ds->bof());
    ds->last();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->recNo(), 6);
    EXPECT_EQ(ds->fieldByName("adi").asString(), QStringLiteral("şükrü")); // the last row stays current at the end
    ds->prior();
    EXPECT_FALSE(ds->eof());
    EXPECT_EQ(ds->recNo(), 5);
    EXPECT_EQ(ds->moveBy(-10), -4);
    EXPECT_TRUE(ds->bof());
    ds->setRecNo(3);
    EXPECT_EQ(ds->fieldByName("ADI").asString(), QStringLiteral("Işık"));
    QStringList walked;
    for (ds->first(); !ds->eof(); ds->next())
        walked << ds->field(0).asString();
    EXPECT_EQ(walked.size(), 6);

    auto empty = openSql(QStringLiteral("SELECT ADI FROM MISAFIR WHERE 1 = 0"));
    EXPECT_TRUE(empty->eof());
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->recNo(), 0);
    EXPECT_TRUE(empty->field(0).isNull());
    EXPECT_THROW(empty->deleteRecord(), DbError);
}

TEST_P(DataSetTest, StatesAndWhatTheyAllow)
{
    auto ds = openSql(QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"));
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_THROW(ds->fieldByName("ADI").setValue(QStringLiteral("x")), DbError);
    ds->edit();
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    ds->fieldByName("ADI").setValue(QStringLiteral("Ayşe Nur"));
    EXPECT_TRUE(ds->isModified());
    EXPECT_EQ(ds->fieldByName("ADI").asString(), QStringLiteral("Ayşe Nur"));
    EXPECT_EQ(ds->fieldByName("ADI").oldValue().toString(), QStringLiteral("Ayşe"));
    ds->cancel();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->fieldByName("ADI").asString(), QStringLiteral("Ayşe"));

    ds->fieldByName("ODANO").setReadOnly(true);
    ds->edit();
    EXPECT_THROW(ds->fieldByName("ODANO").setValue(QStringLiteral("999")), DbError);
    ds->cancel();

    // A required field (NOT NULL without default) stops the post; the row stays in insert state.
    EXPECT_TRUE(ds->fieldByName("ADI").isRequired());
    EXPECT_FALSE(ds->fieldByName("SOYADI").isRequired());
    EXPECT_FALSE(ds->fieldByName("MISAFIRID").isRequired());
    EXPECT_TRUE(ds->fieldByName("MISAFIRID").isAutoIncrement());
    ds->insert();
    ds->fieldByName("SOYADI").setValue(QStringLiteral("Adsız"));
    try {
        ds->post();
        FAIL() << "posted without the required name";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'ADI' alanına bir değer girilmelidir."));
    }
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 6);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MISAFIR")).toInt(), 6);

    ds->close();
    EXPECT_EQ(ds->state(), DataSetState::Inactive);
    EXPECT_EQ(ds->fieldCount(), 0);
    EXPECT_THROW(ds->edit(), DbError);
}

TEST_P(DataSetTest, FieldValuesByType)
{
    auto ds = openSql(QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"));
    Field &arrival = ds->fieldByName("gelis");
    EXPECT_EQ(arrival.dataType(), FieldType::DateTime);
    EXPECT_EQ(arrival.value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(arrival.asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(14, 0)));
    Field &active = ds->fieldByName("AKTIF");
    EXPECT_EQ(active.dataType(), FieldType::Boolean);
    EXPECT_EQ(active.asInteger(), 1); // BIT reads as a number
    EXPECT_TRUE(active.asBoolean());
    EXPECT_EQ(ds->fieldByName("TUTAR").dataType(), FieldType::Decimal);
    EXPECT_DOUBLE_EQ(ds->fieldByName("TUTAR").asFloat(), 100.0);
    EXPECT_EQ(ds->fieldByName("ODANO").size(), 10);
    EXPECT_TRUE(ds->fieldByName("NOTU").isNull());
    EXPECT_EQ(ds->findField(QStringLiteral("yok")), nullptr);
    EXPECT_THROW(ds->fieldByName(QStringLiteral("yok")), DbError);

    // Values given as text are converted to the field's type, or refused.
    ds->edit();
    ds->fieldByName("TUTAR").setValue(QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(ds->fieldByName("TUTAR").asFloat(), 12.5);
    ds->fieldByName("GELIS").setValue(QStringLiteral("2024-04-01 10:15:00"));
    EXPECT_EQ(ds->fieldByName("GELIS").asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(10, 15)));
    ds->fieldByName("AKTIF").setValue(false);
    EXPECT_EQ(ds->fieldByName("AKTIF").value().toInt(), 0);
    EXPECT_FALSE(ds->fieldByName("AKTIF").asBoolean());
    EXPECT_THROW(ds->fieldByName("MISAFIRID").setValue(QStringLiteral("on iki")), DbError);
    EXPECT_THROW(ds->fieldByName("GELIS").setValue(QStringLiteral("yarın")), DbError);
    ds->post();
    ds->close();
    ds->open();
    EXPECT_EQ(ds->fieldByName("GELIS").asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(10, 15)));
    EXPECT_DOUBLE_EQ(ds->fieldByName("TUTAR").asFloat(), 12.5);
    EXPECT_FALSE(ds->fieldByName("AKTIF").asBoolean());
}

TEST_P(DataSetTest, FieldObjectsStayAcrossReopeningTheSameColumns)
{
    auto ds = openSql(QStringLiteral("SELECT MISAFIRID, ADI FROM MISAFIR ORDER BY MISAFIRID"));
    Field *name = &ds->fieldByName("ADI");
    name->setReadOnly(true);
    ds->close();
    ds->open();
    EXPECT_EQ(&ds->fieldByName("ADI"), name);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(name->asString(), QStringLiteral("Ayşe"));
}

TOV_ENGINE_TEST_SUITE(DataSetTest);

} // namespace
