// The table model over a dataset, checked by Qt's own model tester through every kind of change.
#include "platform/db/DataSetModel.h"
#include "DataSetFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace tov::db;
using tov::test::DataSetFixture;

namespace {

// The model tester reports through warnings; any warning fails the test.
QStringList *collected = nullptr;
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (collected && type != QtDebugMsg && type != QtInfoMsg)
        *collected << message;
}

class DataSetModelTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        makeGuests();
        db().begin();
        for (int i = 0; i < 250; ++i)
            addGuest(QStringLiteral("Misafir %1").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("Tek") : QStringLiteral("Çift"),
                     QString::number(100 + i), QDateTime(QDate(2024, 3, 1), QTime(12, 0)), i, i % 3 ? QVariant() : QVariant(QStringLiteral("not")));
        db().commit();
        collected = &warnings;
        previous = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        collected = nullptr;
        DataSetFixture::TearDown();
    }
    QStringList warnings;
    QtMessageHandler previous = nullptr;
};

TEST_P(DataSetModelTest, ShowsRowsAsTheyAreFetched)
{
    DataSet ds;
    ds.setConnection(&db());
    ds.setCommandText(QStringLiteral("SELECT MISAFIRID, ADI, SOYADI, NOTU, TUTAR FROM MISAFIR ORDER BY MISAFIRID"));
    DataSetModel model(&ds);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    ds.open();
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(model.canFetchMore({}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ADI"));
    model.setDisplayLabel(QStringLiteral("adi"), QStringLiteral("Adı"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Adı"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Misafir 000"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::EditRole).toString(), QStringLiteral("Çift"));
    EXPECT_FALSE(model.data(model.index(1, 3)).isValid()); // null
    EXPECT_DOUBLE_EQ(model.data(model.index(5, 4), Qt::EditRole).toDouble(), 5.0);
    EXPECT_FALSE(model.data(model.index(5, 4), Qt::DecorationRole).isValid());

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 200);
    // Rows the cursor needs reach the model too.
    ds.setRecNo(230);
    EXPECT_EQ(model.rowCount(), 250);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 200);
    EXPECT_EQ(inserted[1][2].toInt(), 249);
    EXPECT_FALSE(model.canFetchMore({}));

    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    ds.open();
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Adı")); // labels stay
}

TEST_P(DataSetModelTest, StaysConsistentThroughEveryChange)
{
    DataSet ds;
    ds.setConnection(&db());
    ds.setCommandText(QStringLiteral("SELECT MISAFIRID, ADI, SOYADI, NOTU, TUTAR FROM MISAFIR ORDER BY MISAFIRID"));
    DataSetModel model(&ds);
    // The tester fetches more rows whenever it looks at the model; counts follow the dataset.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    auto same = [&] { return model.rowCount() == ds.fetchedCount(); };
    ds.open();
    EXPECT_TRUE(same());
    ds.setRecNo(230);
    EXPECT_TRUE(same());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ds.edit();
    ds.fieldByName("ADI").setValue(QStringLiteral("Düzeltildi"));
    EXPECT_EQ(model.data(model.index(229, 1)).toString(), QStringLiteral("Düzeltildi"));
    ds.post();
    EXPECT_GE(changed.count(), 2);

    ds.first();
    const int before = model.rowCount();
    ds.insert();
    EXPECT_EQ(model.rowCount(), before + 1);
    ds.fieldByName("ADI").setValue(QStringLiteral("Yeni"));
    ds.post();
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Yeni"));
    EXPECT_TRUE(model.data(model.index(0, 0)).isValid()); // the identity read back
    ds.append();
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 251);
    ds.setRecNo(10);
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), 250);

    ds.setFilterText(QStringLiteral("SOYADI = 'tek'"));
    ds.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 125);
    ds.setSort(QStringLiteral("TUTAR DESC"));
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 4)).toDouble(), 249.0);
    ds.setFiltered(false);
    ds.setSort(QString());
    EXPECT_EQ(model.rowCount(), 250);

    // Cached changes given up: the rows come back.
    ds.setCachedUpdates(true);
    ds.first();
    ds.deleteRecord();
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), 248);
    ds.cancelUpdates();
    EXPECT_EQ(model.rowCount(), 250);
    ds.setCachedUpdates(false);

    // Changes while the controls are disabled reach the views as one reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ds.disableControls();
    ds.first();
    ds.deleteRecord();
    ds.deleteRecord();
    ds.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 248);

    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    ds.open();
    EXPECT_TRUE(same());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_P(DataSetModelTest, OutlivesItsDataset)
{
    auto ds = openSql(QStringLiteral("SELECT ADI FROM MISAFIR"));
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_GT(model.rowCount(), 0);
    ds.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TOV_ENGINE_TEST_SUITE(DataSetModelTest);

} // namespace
