#include "StdFormsFixture.h"

#include "StdForms/ListOutputs.h"
#include "StdForms/Log.h"
#include "core/Params.h"
#include "core/RecordLog.h"
#include "core/SqlRoutines.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::StdFormsTest;

class LogTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        if (IsSkipped())
            return;
        sdm().DataModuleCreate(); // LOG and its view
        FormRightsActive = false;
        tov::db::TableSpec spec;
        spec.name = QStringLiteral("KISI");
        spec.keyColumn = QStringLiteral("KISIID");
        spec.keyKind = tov::db::KeyKind::Identity;
        const std::pair<const char *, tov::db::FieldType> columns[] = {
            {"KISIID", tov::db::FieldType::Integer}, {"ADI", tov::db::FieldType::Text},      {"DOGUM", tov::db::FieldType::Date},
            {"GIRIS", tov::db::FieldType::DateTime}, {"TUTAR", tov::db::FieldType::Float},   {"AKTIF", tov::db::FieldType::Boolean},
            {"NOTU", tov::db::FieldType::Text},      {"KODU", tov::db::FieldType::Text}};
        for (const auto &[name, type] : columns) {
            tov::db::ColumnInfo c;
            c.name = QString::fromLatin1(name);
            c.type = type;
            c.size = type == tov::db::FieldType::Text ? 40 : 0;
            c.nullable = c.name != u"KISIID";
            spec.columns << c;
        }
        sdm().DB.dialect().createTable(spec);
        sdm().DB.exec(QStringLiteral("CREATE UNIQUE INDEX KISI_KODU ON KISI (KODU)"));
        sdm().DB.exec(QStringLiteral("INSERT INTO KISI (ADI,DOGUM,GIRIS,TUTAR,AKTIF,KODU) VALUES "
                                     "('O''Neil','1980-02-29 00:00:00','2024-03-05 14:30:00',2.75,1,'K1')"));
        sdm().DB.exec(QStringLiteral("INSERT INTO KISI (ADI,KODU) VALUES ('Veli','K2')"));
    }

    // Deletes the first guest through the dataset layer, which logs the deletion.
    void deleteFirstThroughTheDatasetLayer()
    {
        sdm().DB.eUserCode = QStringLiteral("S (PC1)");
        TDDSet d;
        d.setConnection(&sdm().DB);
        d.eTableName = QStringLiteral("KISI");
        d.eOrder = QStringLiteral("KISIID");
        d.open();
        d.deleteRecord();
        sdm().DB.eUserCode.clear();
    }
    std::unique_ptr<TFLog> logForm(const QString &filter = {})
    {
        auto form = std::make_unique<TFLog>();
        form->DoCreate();
        form->tDBG->eFilter = filter;
        form->FormShow();
        return form;
    }
    int count(const QString &sql) { return SqlLookup(sql).toInt(); }
};

// A deleted record comes back from its history row with every logged value and a new key;
// putting it back once more breaks the unique code and is reported, leaving one copy.
TEST_P(LogTest, ADeletedRecordIsPutBackFromItsLoggedValues)
{
    deleteFirstThroughTheDatasetLayer();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KISI")), 1);
    auto form = logForm(QStringLiteral("ISLEM='SIL'"));
    ASSERT_EQ(form->tDBG->recordCount(), 1);
    emit form->DBG->rowDoubleClicked(0);
    EXPECT_EQ(form->currentPage(), 1);
    EXPECT_TRUE(form->DBMemo1->toPlainText().contains(QStringLiteral("O'Neil")) ||
                form->DBMemo1->toPlainText().contains(QStringLiteral("O Neil")));
    script_.enter(QString()).answer(tov::ui::Answer::Ok);
    form->SpeedButton1->click();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Silinen kayıt tabloya tekrar eklendi."));
    auto q = OpenSql(QStringLiteral("SELECT KISIID,ADI,DOGUM,GIRIS,TUTAR,AKTIF,KODU FROM KISI WHERE KODU='K1'"));
    ASSERT_FALSE(q->isEmpty());
    EXPECT_GT(q->field(0).asInteger(), 2); // a new key
    EXPECT_EQ(q->field(2).asDateTime().date(), QDate(1980, 2, 29));
    EXPECT_EQ(q->field(3).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    EXPECT_DOUBLE_EQ(q->field(4).asFloat(), 2.75);
    EXPECT_TRUE(q->field(5).asBoolean());

    script_.enter(QString()).answer(tov::ui::Answer::Ok);
    form->SpeedButton1->click();
    EXPECT_TRUE(script_.log().last().text.startsWith(QStringLiteral("Silinen kayıt tabloya tekrar eklenemedi. Nedeni : ")))
        << script_.log().last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KISI WHERE KODU='K1'")), 1);
}

// Only deletions can be put back; a wrong system password does nothing.
TEST_P(LogTest, OnlyDeletionsAfterTheSystemPassword)
{
    sdm().DB.exec(QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[TABLE],KAYITNO,ISLEM,ICERIK1) VALUES "
                                 "('2024-03-05','10:00:00','KISI','1','YENILE','ADI: X')"));
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("1234"));
    auto form = logForm(QStringLiteral("TABLOADI='KISI'"));
    ASSERT_EQ(form->tDBG->recordCount(), 1);
    script_.enter(QStringLiteral("yanlis")).answer(tov::ui::Answer::Ok);
    form->SpeedButton1Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KISI")), 2);
    script_.enter(QStringLiteral("1234"));
    form->SpeedButton1->click();
    EXPECT_EQ(script_.exceptions().value(0), QStringLiteral("Sadece Silinen LOG kayıtları için kullanılabilir."));
    EXPECT_FALSE(form->AEkle->isEnabled());
    EXPECT_FALSE(form->ASil->isEnabled());
    EXPECT_FALSE(form->DBG->editable());
}

// How logged lines become the columns and values of the INSERT.
TEST_P(LogTest, LoggedLinesBecomeTheInsertsColumnsAndValues)
{
    auto structure = OpenSql(QStringLiteral("SELECT TOP 0 * FROM KISI"));
    struct Case {
        const char *content;
        const char *columns; // expected "[A],[B]" or "" for no statement
    } cases[] = {
        {"KISIID      : 7\rADI         : Ali\r", "[ADI]"},                        // the identity stays out
        {"ADI         : Ali\rNOTU        : \rYOK         : 5\r", "[ADI]"},        // empty value, missing field
        {"TUTAR       : 3,5\rAKTIF       : False\r", "[TUTAR],[AKTIF]"},
        {"GIRIS       : 30.12.1899 10:15:00\r", "[GIRIS]"},                       // a time of day
        {"NOTU        : a: b\r", "[NOTU]"},                                       // the first colon splits
        {"\r\r", ""},
    };
    for (const Case &c : cases) {
        const QString sql = DeletedRecordInsert(QStringLiteral("KISI"), QString::fromUtf8(c.content), *structure);
        if (!*c.columns) {
            EXPECT_TRUE(sql.isEmpty()) << sql.toStdString();
            continue;
        }
        EXPECT_TRUE(sql.contains(u'(' + QString::fromUtf8(c.columns) + u')')) << c.content << " -> " << sql.toStdString();
    }
    const QString numbers = DeletedRecordInsert(QStringLiteral("KISI"), QStringLiteral("TUTAR: 3,5\rAKTIF: False\r"), *structure);
    EXPECT_TRUE(numbers.contains(QStringLiteral("VALUES (3.5,0)"))) << numbers.toStdString();
    const QString time = DeletedRecordInsert(QStringLiteral("KISI"), QStringLiteral("GIRIS: 30.12.1899 10:15:00\r"), *structure);
    EXPECT_TRUE(time.contains(QStringLiteral("VALUES ('10:15:00')"))) << time.toStdString();
    const QString quoted = DeletedRecordInsert(QStringLiteral("KISI"), QStringLiteral("NOTU: a: b'c\r"), *structure);
    EXPECT_TRUE(quoted.contains(SqlQuote(QStringLiteral("a: b'c")))) << quoted.toStdString();
    EXPECT_THROW(DeletedRecordInsert(QStringLiteral("KISI"), QStringLiteral("DOGUM: dün\r"), *structure), std::invalid_argument);
}

// A logged statement goes to the template designer with its double quotes made single.
TEST_P(LogTest, ALoggedStatementGoesToTheDesigner)
{
    sdm().DB.exec(QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[TABLE],KAYITNO,ISLEM,ICERIK1) VALUES "
                                 "('2024-03-05','10:00:00','RAPOR','1','SQL','SELECT * FROM KISI WHERE ADI=\"Ali\"')"));
    QStringList received;
    const ListOutputs saved = listOutputs();
    listOutputs().templateDesigner = [&](const QString &sql) { received << sql; };
    auto form = logForm(QStringLiteral("ISLEM='SQL'"));
    form->RaporTasarmaGnder1->trigger();
    listOutputs() = saved;
    EXPECT_EQ(received, QStringList{QStringLiteral("SELECT * FROM KISI WHERE ADI='Ali'")});
}

TOV_ENGINE_TEST_SUITE(LogTest);
