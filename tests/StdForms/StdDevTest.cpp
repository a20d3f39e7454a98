#include "StdForms/Screens.h"
#include "StdFormsFixture.h"
#include "StdForms/DataControls.h"
#include "StdForms/FormOpeners.h"
#include "StdForms/LookupFields.h"
#include "StdForms/StdDev.h"
#include "StdForms/StdDevSql.h"

#include "core/Rights.h"
#include "core/SqlRoutines.h"

#include "core/RecordLog.h"
#include "platform/ui/Guard.h"
#include "support/FailingConnection.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QLineEdit>
#include <QMenuBar>
#include <QLabel>
#include <QTabBar>
#include <QThread>
#include <QTableView>
#include <QTest>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace tov::core;
using namespace tov::stdforms;
using tov::grid::FilterNode;
using tov::grid::FilterOp;
using tov::grid::GroupOp;
using tov::grid::ValueType;
using tov::test::StdFormsTest;

namespace stddev_test {

// A list form over the fixture table KARTLAR.
class TFKartlar : public TFStdDev {
    Q_OBJECT
public:
    TFKartlar()
    {
        setObjectName(QStringLiteral("FKartlar"));
        setWindowTitle(QStringLiteral("Kartlar"));
        tDBG->eTableName = QStringLiteral("KARTLAR");
    }
};

// The card list with a record grid over the card's movements (KARTHAR), a dataset the caller
// owns.
class TFKartHar : public TFKartlar {
    Q_OBJECT
public:
    explicit TFKartHar(TDDSet *movements)
    {
        setObjectName(QStringLiteral("FKartHar"));
        movements->eTableName = QStringLiteral("KARTHAR");
        movements->setMasterSource(tDBG);
        movements->eFilter = QStringLiteral("KARTID=:KARTID");
        RDBD->setModel(new StdDevModel(movements, this));
    }
};

// The card list with two boxes of its own on the record page; the second is no tab stop.
class TFKartKutu : public TFKartlar {
    Q_OBJECT
public:
    TFKartKutu()
    {
        setObjectName(QStringLiteral("FKartKutu"));
        auto *l = new QVBoxLayout(TSR);
        first = new QLineEdit(TSR);
        first->setObjectName(QStringLiteral("EAdi"));
        second = new QLineEdit(TSR);
        second->setObjectName(QStringLiteral("ESehir"));
        second->setFocusPolicy(Qt::ClickFocus);
        l->addWidget(first);
        l->addWidget(second);
    }
    QLineEdit *first, *second;
};

// The card list with each city's region looked up and a calculated label.
class TFKartBolge : public TFKartlar {
    Q_OBJECT
public:
    TFKartBolge()
    {
        setObjectName(QStringLiteral("FKartBolge"));
        tBolge = new TDDSet(this);
        tBolge->eTableName = QStringLiteral("BOLGE");
        tDBG->addField(tov::test::RegionLookup(tBolge));
        tDBG->addField(tov::db::FieldDef::calculated(QStringLiteral("ETIKET"), tov::db::FieldType::Text));
        tDBG->events().onCalcFields = [](tov::db::DataSet &d) {
            d.fieldByName(QStringLiteral("ETIKET")).setValue(d.fieldByName(QStringLiteral("ADI")).asString() + u'/' +
                                                             d.fieldByName(QStringLiteral("SEHIR")).asString());
        };
    }
    TDDSet *tBolge;
};

// The rooms, each with its type looked up by the pair of its hotel and type code.
class TFOdalar : public TFStdDev {
    Q_OBJECT
public:
    TFOdalar()
    {
        setObjectName(QStringLiteral("FOdalar"));
        tDBG->eTableName = QStringLiteral("ODA");
        tDBG->eOrder = QStringLiteral("ODANO");
        types = new TDDSet(this);
        types->eTableName = QStringLiteral("ODATIP");
        types->eOrder = QStringLiteral("TIPID");
        tDBG->addField(tov::test::RoomTypeLookup(types));
    }
    TDDSet *types;
};

} // namespace stddev_test
using stddev_test::TFOdalar;
using stddev_test::TFKartBolge;
using stddev_test::TFKartHar;
using stddev_test::TFKartKutu;
using stddev_test::TFKartlar;

namespace {

void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

void wheel(QWidget *w, int notches)
{
    const QPointF at(5, 5);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Shows the form as the active window (keys go to the focused control).
void showActive(TFStdDev &form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
}

} // namespace

class StdDevTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        if (IsSkipped())
            return;
        sdm();
        using tov::db::FieldType;
        tov::db::TableSpec spec;
        spec.name = QStringLiteral("KARTLAR");
        spec.keyColumn = QStringLiteral("KARTID");
        spec.keyKind = tov::db::KeyKind::Integer;
        const std::pair<const char *, FieldType> columns[] = {
            {"KARTID", FieldType::Integer}, {"ADI", FieldType::Text},    {"SEHIR", FieldType::Text},
            {"TUTAR", FieldType::Float},    {"AKTIF", FieldType::Boolean}, {"OTOIDNO", FieldType::Integer},
            {"NOTU", FieldType::Text},      {"TARIH", FieldType::DateTime}, {"SUBEID", FieldType::Integer}};
        for (const auto &[name, type] : columns) {
            tov::db::ColumnInfo c;
            c.name = QString::fromLatin1(name);
            c.type = type;
            c.size = type == FieldType::Text ? 50 : 0;
            c.nullable = c.name != u"KARTID";
            spec.columns << c;
        }
        sdm().DB.dialect().createTable(spec);
        const char *rows[][7] = {
            {"1", "Ali", "Ankara", "1.5", "1", "2024-03-01 08:00:00", "ilk"},
            {"2", "Alize", "İzmir", "2.75", "0", "2024-03-05 23:59:00", "False alarm"},
            {"3", "Veli", "Ankara", "3", "1", "2024-03-06 00:00:00", ""},
            {"4", "Ayşe", "O'Neil", "10", "0", "2024-02-29 12:00:00", "x"},
        };
        for (const auto &r : rows)
            exec(QStringLiteral("INSERT INTO KARTLAR (KARTID,ADI,SEHIR,TUTAR,AKTIF,OTOIDNO,NOTU,TARIH) VALUES (%1,'%2','%3',%4,%5,7,%6,'%7')")
                     .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]).replace(u'\'', QStringLiteral("''")),
                          QString::fromUtf8(r[3]), QString::fromUtf8(r[4]),
                          *r[6] ? QStringLiteral("'") + QString::fromUtf8(r[6]) + u'\'' : QStringLiteral("NULL"),
                          QString::fromUtf8(r[5])));
    }
    void exec(const QString &sql) { ExecSql(sql, &sdm().DB); }
    int count(const QString &condition)
    {
        return SqlLookup(QStringLiteral("SELECT COUNT(*) FROM KARTLAR WHERE ") + condition).toInt();
    }
    std::unique_ptr<TFKartlar> makeForm()
    {
        auto form = std::make_unique<TFKartlar>();
        form->DoCreate();
        return form;
    }
    void rights(const QString &form, const QString &digits)
    {
        QVariantList values{QStringLiteral("RESEPSIYON"), form};
        for (QChar d : QStringLiteral("123456789"))
            values << (digits.contains(d) ? 1 : 0);
        sdm().DB.exec(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                      values);
        ClearFormRightsCache();
    }
};

TEST(StdDevPeriods, PeriodsAndInitialRanges)
{
    struct Case {
        const char *period;
        QDate today, from, to;
    } cases[] = {
        {"Geçen Ay", QDate(2024, 3, 1), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"Geçen Ay", QDate(2024, 1, 15), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {"Bu Hafta", QDate(2024, 3, 10), QDate(2024, 3, 4), QDate(2024, 3, 10)}, // a Sunday
        {"Bu Hafta", QDate(2024, 3, 4), QDate(2024, 3, 4), QDate(2024, 3, 10)},
        {"Bu Ay", QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"Bu Yıl", QDate(2024, 2, 10), QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"Bugün", QDate(2024, 2, 10), QDate(2024, 2, 10), QDate(2024, 2, 10)},
    };
    for (const Case &c : cases) {
        const DateRange r = PeriodDateRange(QString::fromUtf8(c.period), c.today);
        EXPECT_EQ(r.from, c.from) << c.period << " " << qPrintable(c.today.toString());
        EXPECT_EQ(r.to, c.to) << c.period << " " << qPrintable(c.today.toString());
    }
    EXPECT_EQ(InitialDateRange(4, QDate(2024, 3, 5)).to, QDate(2024, 3, 31));
    EXPECT_EQ(InitialDateRange(4, QDate(2024, 3, 5)).from, QDate(2024, 3, 5));
    EXPECT_FALSE(PeriodDateRange(QStringLiteral("Yarın"), QDate(2024, 3, 5)).from.isValid());
}

TEST_P(StdDevTest, ListConditionsSelectTheRightRows)
{
    // The whole last day is in the range, the next day is not.
    EXPECT_EQ(count(DateRangeCondition(QStringLiteral("TARIH"), QDate(2024, 3, 1), QDate(2024, 3, 5))), 2);
    EXPECT_EQ(count(DateRangeCondition(QStringLiteral("TARIH"), QDate(2024, 2, 29), QDate(2024, 2, 29))), 1);

    struct TabCase {
        const char *field, *caption, *sql;
        int rows;
    } tabs[] = {
        {"SEHIR", "&2 Ankara", nullptr, 2},
        {"SEHIR", "&4 O'Neil", nullptr, 1},          // quoted, not pasted
        {"KARTID", "&3 2:: ikinci kart", "KARTID=2", 1},
        {"KARTID", "&3 2) OR (1=1:: x", nullptr, 0},  // not a number: a quoted text
    };
    for (const TabCase &t : tabs) {
        const QString c = TabCondition(QString::fromLatin1(t.field), QString::fromUtf8(t.caption));
        if (t.sql)
            EXPECT_EQ(c, QString::fromLatin1(t.sql));
        if (QString::fromLatin1(t.field) == u"KARTID" && !t.sql) {
            EXPECT_TRUE(c.startsWith(QStringLiteral("KARTID=")));
            EXPECT_TRUE(c.contains(u'\''));
            continue;
        }
        EXPECT_EQ(count(c), t.rows) << t.caption << " -> " << qPrintable(c);
    }
    EXPECT_TRUE(TabCondition(QStringLiteral("SEHIR"), QStringLiteral("&0 HEPSI")).isEmpty());
    EXPECT_EQ(count(TabCondition(QStringLiteral("TARIH"), QStringLiteral("&1 05.03.2024"))), 0); // exact midnight only
    EXPECT_THROW(TabCondition(QStringLiteral("SEHIR;DROP"), QStringLiteral("&1 x")), std::runtime_error);
    EXPECT_THROW(TabCondition(QStringLiteral("TARIH"), QStringLiteral("&1 yarin")), std::runtime_error);
}

TEST_P(StdDevTest, GridFilterTreesKeepTheirMeaningInSql)
{
    const auto cond = [](const char *f, FilterOp op, QVariantList v, ValueType t) {
        return FilterNode::condition(QString::fromLatin1(f), op, std::move(v), t);
    };
    struct Case {
        const char *what;
        FilterNode node;
        int rows;
    } cases[] = {
        {"starts with", cond("ADI", FilterOp::Like, {QStringLiteral("ali%")}, ValueType::Text), 2},
        {"negated group",
         FilterNode::group(GroupOp::And, {cond("SEHIR", FilterOp::Equal, {QStringLiteral("Ankara")}, ValueType::Text)}, true), 2},
        {"nested or inside and",
         FilterNode::group(GroupOp::And,
                           {cond("AKTIF", FilterOp::Equal, {true}, ValueType::Boolean),
                            FilterNode::group(GroupOp::Or, {cond("KARTID", FilterOp::Equal, {1}, ValueType::Integer),
                                                            cond("KARTID", FilterOp::Equal, {2}, ValueType::Integer)})}),
         1},
        {"negated nested group",
         FilterNode::group(GroupOp::And, {FilterNode::group(GroupOp::Or, {cond("KARTID", FilterOp::Equal, {1}, ValueType::Integer),
                                                                          cond("KARTID", FilterOp::Equal, {2}, ValueType::Integer)},
                                                            true)}),
         2},
        {"text holding False is untouched", cond("NOTU", FilterOp::Equal, {QStringLiteral("False alarm")}, ValueType::Text), 1},
        {"false boolean", cond("AKTIF", FilterOp::Equal, {false}, ValueType::Boolean), 2},
        {"float range", cond("TUTAR", FilterOp::Between, {1.5, 3.0}, ValueType::Float), 3},
        {"blank", cond("NOTU", FilterOp::IsNull, {}, ValueType::Text), 1},
        {"date on a date-time column is the whole day", cond("TARIH", FilterOp::Equal, {QDate(2024, 3, 5)}, ValueType::DateTime), 1},
        {"date range takes in the last day", cond("TARIH", FilterOp::Between, {QDate(2024, 3, 1), QDate(2024, 3, 5)}, ValueType::DateTime), 2},
        {"quote inside a value", cond("SEHIR", FilterOp::Equal, {QStringLiteral("O'Neil")}, ValueType::Text), 1},
        {"= on a text is its beginning", cond("ADI", FilterOp::Equal, {QStringLiteral("Ali")}, ValueType::Text), 2},
        {"= on a text already ending in %", cond("ADI", FilterOp::Equal, {QStringLiteral("Al%")}, ValueType::Text), 2},
        {"<> on a text stays exact", cond("ADI", FilterOp::NotEqual, {QStringLiteral("Ali")}, ValueType::Text), 3},
        {"= on a number stays exact", cond("KARTID", FilterOp::Equal, {1}, ValueType::Integer), 1},
    };
    for (const Case &c : cases) {
        const QString sql = GridFilterSql(c.node);
        EXPECT_EQ(count(sql), c.rows) << c.what << ": " << qPrintable(sql);
    }
    EXPECT_THROW(GridFilterSql(cond("ADI) OR (1=1", FilterOp::Equal, {1}, ValueType::Integer)), tov::grid::FilterError);
    EXPECT_TRUE(GridFilterSql(cond("ADI", FilterOp::Equal, {QStringLiteral("Ali")}, ValueType::Text)).contains(QStringLiteral("LIKE 'Ali%'")));
}

// A lookup column filters through its key on the server, sorting leaves out what is no
// column, Delete on a lookup cell clears its key, a calculated cell is not edited.
TEST_P(StdDevTest, LookupAndCalculatedColumnsOfTheList)
{
    tov::test::MakeRegions(sdm().DB);
    TFKartBolge form;
    form.DoCreate();
    showActive(form);
    ASSERT_TRUE(form.tDBG->isActive());
    tov::grid::GridView *grid = form.DBG;
    const int regionColumn = grid->gridLayout().indexOf(QStringLiteral("BOLGEADI"));
    const int labelColumn = grid->gridLayout().indexOf(QStringLiteral("ETIKET"));
    ASSERT_GE(regionColumn, 0);
    ASSERT_GE(labelColumn, 0);
    EXPECT_EQ(grid->cellText(0, regionColumn), QStringLiteral("İç Anadolu"));
    EXPECT_EQ(grid->cellText(1, labelColumn), QStringLiteral("Alize/İzmir"));
    EXPECT_EQ(grid->cellStyle(0, regionColumn).background, LookupColumnColour());
    EXPECT_EQ(grid->cellStyle(0, labelColumn).background, CalculatedColumnColour());
    EXPECT_FALSE(grid->cellStyle(0, 0).background);
    // The form's own row colours stay after the layouts load again, and win where they paint.
    grid->setCellStyler([](int row, int, const QModelIndex &) {
        tov::grid::CellStyle s;
        if (row == 1)
            s.background = QColor(0xFF, 0xDE, 0xCE);
        return s;
    });
    form.AlanlariOku();
    EXPECT_EQ(grid->cellStyle(1, 0).background, QColor(0xFF, 0xDE, 0xCE));
    EXPECT_EQ(grid->cellStyle(1, regionColumn).background, QColor(0xFF, 0xDE, 0xCE));
    EXPECT_EQ(grid->cellStyle(0, regionColumn).background, LookupColumnColour());
    ASSERT_TRUE(grid->lookupItems(QStringLiteral("BOLGEADI")));
    EXPECT_EQ(grid->lookupItems(QStringLiteral("BOLGEADI"))->size(), 3);
    const QModelIndex calcCell = form.dsDBG->index(0, form.tDBG->fieldByName(QStringLiteral("ETIKET")).index());
    EXPECT_FALSE(form.dsDBG->flags(calcCell) & Qt::ItemIsEditable);

    // The grid's filter on the region is the city's key through the region table.
    const auto cond = [](const char *f, FilterOp op, QVariantList v) {
        return FilterNode::condition(QString::fromLatin1(f), op, std::move(v), ValueType::Text);
    };
    const QString inner = GridFilterSql(cond("BOLGEADI", FilterOp::Equal, {QStringLiteral("iç")}), form.tGrid);
    EXPECT_EQ(inner, QStringLiteral("(SEHIR IN (SELECT SEHIR FROM BOLGE WHERE BOLGEADI LIKE 'iç%'))"));
    EXPECT_EQ(count(inner), 2);
    EXPECT_EQ(count(GridFilterSql(cond("BOLGEADI", FilterOp::NotEqual, {QStringLiteral("Ege")}), form.tGrid)), 2);
    EXPECT_EQ(GridFilterSql(cond("BOLGEADI", FilterOp::IsNull, {}), form.tGrid), QStringLiteral("(SEHIR IS NULL)"));
    EXPECT_EQ(count(GridFilterSql(FilterNode::group(GroupOp::Or, {cond("BOLGEADI", FilterOp::Equal, {QStringLiteral("Ege")}),
                                                                  cond("ADI", FilterOp::Equal, {QStringLiteral("Ayşe")})}),
                                  form.tGrid)),
              2);
    grid->setFilter(cond("BOLGEADI", FilterOp::Equal, {QStringLiteral("Ege")}));
    EXPECT_EQ(form.tDBG->recordCount(), 1) << qPrintable(form.tDBG->commandText());
    grid->setFilter(FilterNode());
    EXPECT_EQ(form.tDBG->recordCount(), 4);

    // Delete on the region cell of the second row clears its city.
    form.tDBG->first();
    grid->setCurrentRow(1);
    grid->setCurrentColumn(regionColumn);
    grid->setFocus();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(form.FormKeyDown(&del, grid));
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(form.tDBG->recNo(), 2);
    EXPECT_TRUE(form.tDBG->fieldByName(QStringLiteral("SEHIR")).isNull());
    EXPECT_TRUE(form.tDBG->fieldByName(QStringLiteral("BOLGEADI")).isNull());
    form.tDBG->cancel();

    // Sorting by a calculated, a lookup and a data column orders by the lookup's shown value and
    // the data column; the calculated column is left out.
    tov::grid::GridLayout l = grid->gridLayout();
    l.columns[labelColumn].sortOrder = tov::grid::SortOrder::Ascending;
    l.columns[labelColumn].sortIndex = 0;
    l.columns[regionColumn].sortOrder = tov::grid::SortOrder::Ascending;
    l.columns[regionColumn].sortIndex = 1;
    const int nameColumn = l.indexOf(QStringLiteral("ADI"));
    l.columns[nameColumn].sortOrder = tov::grid::SortOrder::Descending;
    l.columns[nameColumn].sortIndex = 2;
    grid->setGridLayout(l);
    form.DBGDataControllerSortingChanged();
    EXPECT_EQ(form.tDBG->eOrder, LookupOrderBy(form.tDBG->fieldByName(QStringLiteral("BOLGEADI")).definition(), form.tDBG) +
                                     QStringLiteral(",ADI DESC"));
    EXPECT_TRUE(form.tDBG->eOrder.startsWith(QStringLiteral("(SELECT MIN(LK.LK_V) FROM (SELECT "))) << qPrintable(form.tDBG->eOrder);

    // A record-page box of the region, bound to the city: Delete clears the city.
    auto *box = new QComboBox(form.TSR);
    FillLookupCombo(*box, form.tDBG->fieldByName(QStringLiteral("BOLGEADI")).definition());
    EXPECT_EQ(box->count(), 3);
    auto *controls = new DataControls(form.tDBG, &form);
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("KARTID"), 2));
    controls->bind(box, QStringLiteral("SEHIR"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Ege"));
    EXPECT_TRUE(form.FormKeyDown(&del, box));
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_TRUE(form.tDBG->fieldByName(QStringLiteral("SEHIR")).isNull());
    EXPECT_EQ(box->currentIndex(), -1);
    form.tDBG->cancel();
}

// A lookup bound by two keys (a room type is its hotel and its code): the grid's filter on the
// looked-up name takes the rows whose pair of keys names a matching type, not rows matching each
// key apart. The list's keys share their names with the lookup's and are named from outside the
// subquery, so the filter works alike on a list over a table, a derived table and a join (whose
// columns the list takes from one of its tables, as its column list says).
TEST_P(StdDevTest, AFilterOnALookupOfTwoKeysMatchesTheKeyPairs)
{
    tov::test::MakeRoomTypes(sdm().DB);
    const auto cond = [](const char *f, FilterOp op, QVariantList v) {
        return FilterNode::condition(QString::fromLatin1(f), op, std::move(v), ValueType::Text);
    };
    struct Case {
        const char *what;
        FilterNode filter;
        const char *rooms;
    } cases[] = {
        {"a name two types of different hotels have", cond("TIPADI", FilterOp::Equal, {QStringLiteral("Standart")}), "101,202"},
        {"a name with a quote", cond("TIPADI", FilterOp::Equal, {QStringLiteral("Kral'ın")}), "201"},
        {"not equal", cond("TIPADI", FilterOp::NotEqual, {QStringLiteral("Standart")}), "102,201"},
        {"blank", cond("TIPADI", FilterOp::IsNull, {}), "203"},
        {"with another column",
         FilterNode::group(GroupOp::Or, {cond("TIPADI", FilterOp::Equal, {QStringLiteral("Delüks")}),
                                         FilterNode::condition(QStringLiteral("ODANO"), FilterOp::Equal, {203}, ValueType::Integer)}),
         "102,203"},
        {"a key column of the list", FilterNode::condition(QStringLiteral("OTELID"), FilterOp::Equal, {2}, ValueType::Integer), "201,202"},
        {"a quote that would end the text", cond("TIPADI", FilterOp::Equal, {QStringLiteral("x') OR (1=1")}), ""},
    };
    struct Source {
        const char *what, *table, *columns;
    } sources[] = {
        {"a table", "ODA", ""},
        {"a derived table", "(SELECT ODANO, OTELID, TIPKODU FROM ODA) T", ""},
        {"a join", "ODA O LEFT JOIN ODATIP Y ON Y.OTELID = O.OTELID AND Y.KODU = O.TIPKODU", "O.ODANO, O.OTELID, O.TIPKODU, Y.TIPID"},
    };
    for (const Source &source : sources) {
        SCOPED_TRACE(source.what);
        TFOdalar form;
        form.tDBG->eTableName = QString::fromUtf8(source.table);
        form.tDBG->eColumns = QString::fromUtf8(source.columns);
        form.tDBG->eNotUseWithNoLock = source.table != std::string_view("ODA");
        form.DoCreate();
        showActive(form);
        ASSERT_TRUE(form.tDBG->isActive());
        EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("TIPADI")).asString(), QStringLiteral("Standart"));
        auto rooms = [&] {
            QStringList out;
            for (int r = 0; r < form.tDBG->recordCount(); ++r)
                out << form.tDBG->valueAt(r, 0).toString();
            return out.join(u',').toStdString();
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            form.DBG->setFilter(c.filter);
            EXPECT_EQ(rooms(), c.rooms) << qPrintable(form.tDBG->commandText());
        }
        form.DBG->setFilter(FilterNode());
        EXPECT_EQ(form.tDBG->recordCount(), 5);
        // A header click on the looked-up name orders the rows by it (the server reads the name
        // of each row's pair of keys); the room number breaks the tie.
        form.DBG->setFilter(FilterNode::condition(QStringLiteral("TIPADI"), FilterOp::IsNotNull, {}, ValueType::Text));
        form.DBG->sortBy(QStringLiteral("TIPADI"), tov::grid::SortOrder::Ascending);
        form.DBG->sortBy(QStringLiteral("ODANO"), tov::grid::SortOrder::Ascending, true);
        EXPECT_EQ(rooms(), "102,201,101,202") << qPrintable(form.tDBG->commandText());
        form.DBG->sortBy(QStringLiteral("TIPADI"), tov::grid::SortOrder::Descending, true);
        EXPECT_EQ(rooms(), "101,202,201,102") << qPrintable(form.tDBG->commandText());
        form.DBG->clearSorting();
        form.DBG->setFilter(FilterNode());
        const QString sql = GridFilterSql(cond("TIPADI", FilterOp::Equal, {QStringLiteral("Kral'ın")}), form.tDBG);
        if (source.table == std::string_view("ODA"))
            EXPECT_EQ(sql, QStringLiteral("(EXISTS (SELECT 1 FROM (SELECT OTELID AS LK_K1, KODU AS LK_K2 FROM ODATIP WHERE ADI LIKE "
                                          "'Kral''ın%') LK WHERE LK.LK_K1 = OTELID AND LK.LK_K2 = TIPKODU))"));
        else if (*source.columns)
            EXPECT_TRUE(sql.contains(QStringLiteral("LK.LK_K1 = O.OTELID AND LK.LK_K2 = O.TIPKODU"))) << qPrintable(sql);
    }

    // A key named LK_K1 in the list does not meet the subquery's own names.
    TDDSet types;
    types.eTableName = QStringLiteral("ODATIP");
    const tov::db::FieldDef clash = tov::db::FieldDef::lookup(QStringLiteral("TIPADI"), QStringLiteral("LK_K1;LK_K2"), &types,
                                                              QStringLiteral("OTELID;KODU"), QStringLiteral("ADI"));
    EXPECT_EQ(LookupKeyIn(clash, QStringLiteral("ADI = 'x'")),
              QStringLiteral("EXISTS (SELECT 1 FROM (SELECT OTELID AS LK_LK_K1, KODU AS LK_LK_K2 FROM ODATIP WHERE ADI = 'x') LK "
                             "WHERE LK.LK_LK_K1 = LK_K1 AND LK.LK_LK_K2 = LK_K2)"));
    // A name that cannot stand in the statement refuses the column's filter and says what to do.
    tov::db::FieldDef unnamed = clash;
    unnamed.keyFields = QStringLiteral("OTELID;[TIP KODU]");
    try {
        LookupKeyIn(unnamed, QStringLiteral("ADI = 'x'"));
        ADD_FAILURE() << "a key that is no plain name";
    } catch (const tov::grid::FilterError &e) {
        EXPECT_STREQ(e.what(), "'TIPADI' sütununda süzme yapılamaz: '[TIP KODU]' adı sorguda kullanılamıyor. Listeyi başka bir sütunda "
                               "süzünüz.");
    }
}

namespace {

// Opens the drop-down of the room type on a row of the rooms' list.
QComboBox *typeDropDown(TFOdalar &form, int row)
{
    tov::grid::GridView *grid = form.DBG;
    grid->cancelEdit(); // the editor of an earlier choice
    grid->setCurrentRow(row);
    grid->setCurrentColumn(grid->gridLayout().indexOf(QStringLiteral("TIPADI")));
    if (!grid->openDropDown())
        return nullptr;
    // The open editor (an earlier one may wait for its deletion).
    QComboBox *combo = nullptr;
    for (QComboBox *c : grid->tableView()->findChildren<QComboBox *>())
        if (c->view()->isVisible() || c->hasFocus())
            combo = c;
    if (combo)
        combo->hidePopup();
    return combo;
}

void choose(QComboBox *combo, int item)
{
    combo->setCurrentIndex(item);
    emit combo->activated(item);
    QApplication::processEvents();
}

} // namespace

// The grid's drop-down of a lookup bound by two keys lists the types by name and names each by
// its pair of keys: a choice writes both keys of the row in one edit (the second "Standart" is
// the other hotel's), a typed name picks its type and an unknown one picks nothing, Delete
// clears both keys, and two desks choosing a type for one room never save a pair neither chose.
TEST_P(StdDevTest, ALookupOfTwoKeysIsChosenFromTheGridsDropDown)
{
    tov::test::MakeRoomTypes(sdm().DB);
    auto rooms = [](const QString &condition) {
        return SqlLookup(QStringLiteral("SELECT COUNT(*) FROM ODA WHERE ") + condition).toInt();
    };
    TFOdalar form;
    form.DoCreate();
    showActive(form);
    ASSERT_TRUE(form.tDBG->isActive());
    const QVector<tov::grid::GridView::LookupItem> *items = form.DBG->lookupItems(QStringLiteral("TIPADI"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4);
    EXPECT_EQ(items->at(0).text, QStringLiteral("Standart (1, STD)")) << "two types share the name";
    EXPECT_EQ(items->at(1).text, QStringLiteral("Delüks"));
    EXPECT_EQ(items->at(3).text, QStringLiteral("Standart (2, DLX)"));
    EXPECT_EQ(items->at(3).value, QVariant(QVariantList{2, QStringLiteral("DLX")}));
    tov::db::Field &hotel = form.tDBG->fieldByName(QStringLiteral("OTELID"));
    tov::db::Field &code = form.tDBG->fieldByName(QStringLiteral("TIPKODU"));

    // Room 102 (hotel 1, deluxe) shows its own type; the other hotel's "Standart" is chosen.
    QComboBox *combo = typeDropDown(form, 1);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);
    choose(combo, 3);
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(form.tDBG->recNo(), 2);
    EXPECT_EQ(hotel.asInteger(), 2);
    EXPECT_EQ(code.asString(), QStringLiteral("DLX"));
    form.AKaydetExecute();
    EXPECT_EQ(rooms(QStringLiteral("ODANO = 102 AND OTELID = 2 AND TIPKODU = 'DLX'")), 1);

    // Typing into the drop-down: a name's beginning picks it, an unknown one picks nothing.
    combo = typeDropDown(form, 4);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), -1) << "room 203 has no type";
    auto type = [&](int key, const char *text) {
        QKeyEvent typed(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(combo, &typed);
        QApplication::processEvents();
    };
    type(Qt::Key_Z, "Z");
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Browse);
    EXPECT_TRUE(hotel.isNull());
    form.DBG->cancelEdit();
    combo = typeDropDown(form, 4);
    ASSERT_NE(combo, nullptr);
    type(Qt::Key_K, "K");
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("TIPADI")).asString(), QStringLiteral("Kral'ın odası"));
    EXPECT_EQ(hotel.asInteger(), 2);
    EXPECT_EQ(code.asString(), QStringLiteral("STD"));
    form.DBG->cancelEdit();
    form.AKaydetExecute();
    EXPECT_EQ(rooms(QStringLiteral("ODANO = 203 AND OTELID = 2 AND TIPKODU = 'STD'")), 1);

    // Delete on the type of room 101 clears both keys.
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("ODANO"), 101));
    form.DBG->setCurrentRow(0);
    form.DBG->setCurrentColumn(form.DBG->gridLayout().indexOf(QStringLiteral("TIPADI")));
    form.DBG->setFocus();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(form.FormKeyDown(&del, form.DBG));
    EXPECT_TRUE(hotel.isNull());
    EXPECT_TRUE(code.isNull());
    form.AKaydetExecute();
    EXPECT_EQ(rooms(QStringLiteral("ODANO = 101 AND OTELID IS NULL AND TIPKODU IS NULL")), 1);

    // A record-page box bound to the type shows the room's type by both keys, writes both, and
    // Delete clears both.
    auto *box = new QComboBox(&form);
    FillLookupCombo(*box, form.tDBG->fieldByName(QStringLiteral("TIPADI")).definition());
    ASSERT_EQ(box->count(), 4);
    auto *controls = new DataControls(form.tDBG, &form);
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("ODANO"), 202));
    controls->bind(box, QStringLiteral("TIPADI"));
    EXPECT_EQ(box->currentIndex(), 3) << "hotel 2's Standart";
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_EQ(hotel.asInteger(), 1);
    EXPECT_EQ(code.asString(), QStringLiteral("DLX"));
    EXPECT_TRUE(form.FormKeyDown(&del, box));
    EXPECT_TRUE(hotel.isNull());
    EXPECT_TRUE(code.isNull());
    EXPECT_EQ(box->currentIndex(), -1);
    form.tDBG->cancel();
    EXPECT_EQ(box->currentIndex(), 3);
    delete controls;

    // Two desks on room 201 (hotel 2, standard): desk A moves it to hotel 1's standard type
    // (the hotel alone changes), desk B, which read it before, to its own hotel's "Standart"
    // (the code alone changes). Desk B's save is refused and keeps its choice.
    TFOdalar deskB;
    deskB.DoCreate();
    deskB.FormShow();
    ASSERT_TRUE(deskB.tDBG->locate(QStringLiteral("ODANO"), 201));
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("ODANO"), 201));
    combo = typeDropDown(form, 2);
    ASSERT_NE(combo, nullptr);
    choose(combo, 0);
    form.AKaydetExecute();
    EXPECT_EQ(rooms(QStringLiteral("ODANO = 201 AND OTELID = 1 AND TIPKODU = 'STD'")), 1);
    showActive(deskB);
    combo = typeDropDown(deskB, 2);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 2) << "desk B still shows what it read";
    choose(combo, 3);
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_THROW(deskB.AKaydetExecute(), tov::ui::SilentAbort);
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Kayıt başka bir kullanıcı tarafından değiştirilmiş ya da silinmiş."));
    EXPECT_EQ(deskB.tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(deskB.tDBG->fieldByName(QStringLiteral("TIPKODU")).asString(), QStringLiteral("DLX"));
    EXPECT_EQ(rooms(QStringLiteral("ODANO = 201 AND OTELID = 1 AND TIPKODU = 'STD'")), 1) << "desk A's type stands";
}

// Rooms pasted from a spreadsheet with their keys and their type's name: the name keeps the
// pasted keys when they name a type of that name (two hotels have a "Standart"), and is looked
// for in the room's hotel first otherwise.
TEST_P(StdDevTest, PastedRoomsKeepTheKeysTheirTypeNameAgreesWith)
{
    tov::test::MakeRoomTypes(sdm().DB);
    TFOdalar form;
    form.DoCreate();
    showActive(form);
    ASSERT_TRUE(form.tDBG->isActive());
    QApplication::clipboard()->setText(QStringLiteral("301\t2\tDLX\tStandart\n302\t\t\tKral'ın odası\n303\t2\tSTD\tStandart\n"));
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::No);
    form.AExceldenOku->trigger();
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
    auto type = [](int room) {
        return SqlLookup(QStringLiteral("SELECT CAST(OTELID AS VARCHAR(5)) + '/' + TIPKODU FROM ODA WHERE ODANO = %1").arg(room));
    };
    EXPECT_EQ(type(301), QStringLiteral("2/DLX"));
    EXPECT_EQ(type(302), QStringLiteral("2/STD"));
    EXPECT_EQ(type(303), QStringLiteral("2/DLX")) << "hotel 2's Standart";
    QApplication::clipboard()->clear();
}

// Delete clears a lookup whose keys name no row of the lookup (keys another program left), in
// the list's cell and in a record-page box, of one key and of two; a key that may not be empty
// refuses with a message and the row stays as it was read.
TEST_P(StdDevTest, DeleteClearsKeysThatNameNoLookupRow)
{
    tov::test::MakeRegions(sdm().DB);
    tov::test::MakeRoomTypes(sdm().DB);
    exec(QStringLiteral("DELETE FROM BOLGE WHERE SEHIR = 'İzmir'"));                   // card 2 is of İzmir
    exec(QStringLiteral("INSERT INTO ODA (ODANO, OTELID, TIPKODU) VALUES (301, 3, 'STD')")); // hotel 3 has no types
    TFKartBolge cards;
    TFOdalar rooms;
    struct Case {
        const char *what;
        TFStdDev *form;
        const char *table, *idField;
        int id;
        const char *lookup, *bound; // the record-page box is bound to the key (one) or the lookup (two)
        QStringList keys;
    } cases[] = {
        {"one key", &cards, "KARTLAR", "KARTID", 2, "BOLGEADI", "SEHIR", {QStringLiteral("SEHIR")}},
        {"two keys", &rooms, "ODA", "ODANO", 301, "TIPADI", "TIPADI", {QStringLiteral("OTELID"), QStringLiteral("TIPKODU")}},
    };
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.form->DoCreate();
        showActive(*c.form);
        TDDSet *ds = c.form->tDBG;
        const QString idField = QString::fromLatin1(c.idField), lookup = QString::fromLatin1(c.lookup);
        auto stored = [&] {
            QStringList nulls;
            for (const QString &k : c.keys)
                nulls << k + QStringLiteral(" IS NULL");
            return SqlLookup(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3 AND %4")
                                 .arg(QString::fromLatin1(c.table), idField)
                                 .arg(c.id)
                                 .arg(nulls.join(QStringLiteral(" AND "))))
                       .toInt() == 1;
        };
        // The list's cell.
        ASSERT_TRUE(ds->locate(idField, c.id));
        EXPECT_TRUE(ds->fieldByName(lookup).isNull()) << "the keys name no row";
        c.form->DBG->setCurrentRow(ds->recNo() - 1);
        c.form->DBG->setCurrentColumn(c.form->DBG->gridLayout().indexOf(lookup));
        c.form->DBG->setFocus();
        EXPECT_TRUE(c.form->FormKeyDown(&del, c.form->DBG));
        EXPECT_EQ(ds->state(), tov::db::DataSetState::Edit);
        for (const QString &k : c.keys)
            EXPECT_TRUE(ds->fieldByName(k).isNull()) << qPrintable(k);
        ds->cancel();
        // In the column's filter cell Delete edits the typed text and leaves the row alone.
        QLineEdit *filter = c.form->DBG->filterRowEditor(c.form->DBG->gridLayout().indexOf(lookup));
        ASSERT_NE(filter, nullptr);
        c.form->DBG->focusFilterRow(c.form->DBG->gridLayout().indexOf(lookup));
        QApplication::processEvents();
        ASSERT_TRUE(c.form->DBG->filterRowHasFocus());
        EXPECT_FALSE(c.form->FormKeyDown(&del, QApplication::focusWidget()));
        EXPECT_EQ(ds->state(), tov::db::DataSetState::Browse);
        EXPECT_FALSE(ds->fieldByName(c.keys[0]).isNull());
        // The record-page box, which shows nothing for such keys.
        auto *box = new QComboBox(c.form->TSR);
        FillLookupCombo(*box, ds->fieldByName(lookup).definition());
        auto *controls = new DataControls(ds, c.form);
        controls->bind(box, QString::fromLatin1(c.bound));
        ASSERT_TRUE(ds->locate(idField, c.id));
        controls->refresh();
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_TRUE(c.form->FormKeyDown(&del, box));
        c.form->AKaydetExecute();
        EXPECT_TRUE(stored());
        delete controls;
    }
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();

    // A key column that may not be empty: Delete refuses, naming it, and nothing changes.
    tov::db::TableSpec spec;
    spec.name = QStringLiteral("KONAK");
    spec.keyColumn = QStringLiteral("KONAKID");
    spec.keyKind = tov::db::KeyKind::Integer;
    for (const char *name : {"KONAKID", "ADI", "SEHIR"}) {
        tov::db::ColumnInfo c;
        c.name = QString::fromLatin1(name);
        c.type = c.name == u"KONAKID" ? tov::db::FieldType::Integer : tov::db::FieldType::Text;
        c.size = c.type == tov::db::FieldType::Text ? 50 : 0;
        c.nullable = c.name == u"ADI";
        spec.columns << c;
    }
    sdm().DB.dialect().createTable(spec);
    exec(QStringLiteral("INSERT INTO KONAK (KONAKID, SEHIR) VALUES (1, 'Ankara'), (2, 'Konya')"));
    for (int row : {0, 1}) {
        SCOPED_TRACE(row == 0 ? "a key naming a region" : "a key naming none");
        TFKartBolge form;
        form.tDBG->eTableName = QStringLiteral("KONAK");
        form.DoCreate();
        showActive(form);
        form.DBG->setCurrentRow(row);
        form.DBG->setCurrentColumn(form.DBG->gridLayout().indexOf(QStringLiteral("BOLGEADI")));
        form.DBG->setFocus();
        script_.answer(tov::ui::Answer::Ok);
        tov::ui::guarded([&] { form.FormKeyDown(&del, form.DBG); }); // as the form's key filter runs it
        ASSERT_FALSE(script_.log().isEmpty());
        EXPECT_EQ(script_.log().back().text, QStringLiteral("'SEHIR' alanı boş bırakılamaz; listeden bir değer seçiniz."));
        EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Browse);
        EXPECT_FALSE(form.tDBG->fieldByName(QStringLiteral("SEHIR")).isNull());
    }
}

// A filter the list cannot put into its SQL (a lookup over a derived table) is not taken: the
// list stays filtered as the grid's filter says, the refused text is marked with the reason,
// and no error box interrupts the clerk typing.
TEST_P(StdDevTest, AFilterTheListCannotMakeIsMarkedAndNotTaken)
{
    tov::test::MakeRegions(sdm().DB);
    TFKartBolge form;
    form.tBolge->eTableName = QStringLiteral("(SELECT SEHIR, BOLGEADI FROM BOLGE) B");
    form.tBolge->eNotUseWithNoLock = true;
    form.DoCreate();
    showActive(form);
    ASSERT_TRUE(form.tDBG->isActive());
    tov::grid::GridView *grid = form.DBG;
    EXPECT_EQ(grid->cellText(0, grid->gridLayout().indexOf(QStringLiteral("BOLGEADI"))), QStringLiteral("İç Anadolu"));
    QLineEdit *name = grid->filterRowEditor(grid->gridLayout().indexOf(QStringLiteral("ADI")));
    QLineEdit *region = grid->filterRowEditor(grid->gridLayout().indexOf(QStringLiteral("BOLGEADI")));
    ASSERT_TRUE(name && region);
    name->setText(QStringLiteral("ali"));
    emit name->returnPressed();
    EXPECT_EQ(form.tDBG->recordCount(), 2) << "Ali and Alize";

    region->setText(QStringLiteral("Ege"));
    emit region->returnPressed();
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
    EXPECT_EQ(region->toolTip(), QStringLiteral("'BOLGEADI' sütununda süzme yapılamaz: '(SELECT SEHIR, BOLGEADI FROM BOLGE) B' adı "
                                                "sorguda kullanılamıyor. Listeyi başka bir sütunda süzünüz."));
    EXPECT_TRUE(region->styleSheet().contains(QStringLiteral("#c00000")));
    EXPECT_TRUE(grid->filterRowText(QStringLiteral("BOLGEADI")).isEmpty());
    EXPECT_EQ(form.tDBG->recordCount(), 2);
    EXPECT_EQ(form.FGridFilter, GridFilterSql(grid->effectiveFilter(), form.tDBG)) << "the list follows the grid's filter";

    // The name's filter can still change; cleared, the list is whole again.
    name->setText(QString());
    emit name->returnPressed();
    EXPECT_EQ(form.tDBG->recordCount(), 4);
    EXPECT_TRUE(form.FGridFilter.isEmpty());
}

TEST_P(StdDevTest, FirstCreationWritesTheFormlarRowAndTheNextReadsIt)
{
    ListRecordLimit = QStringLiteral("250");
    struct Restore {
        ~Restore() { ListRecordLimit.clear(); }
    } restore;
    {
        TFKartlar form;
        form.Maximized = true; // designed to open maximized
        form.DoCreate();
        EXPECT_EQ(form.CTSG, QStringLiteral("Kartlar"));
    }
    auto q = OpenSql(QStringLiteral("SELECT * FROM FORMLAR WHERE FORMADI='FKARTLAR'"));
    ASSERT_FALSE(q->isEmpty());
    EXPECT_EQ(q->fieldByName(QStringLiteral("TASARIMAKTIF")).asInteger(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("CAPTION")).asString(), QStringLiteral("Kartlar"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("LBASLIK")).asString(), QStringLiteral("Kartlar"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("KBASLIK")).asString(), QStringLiteral("Kartlar"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("MAXKAYIT")).asInteger(), 250);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ETABLENAME")).asString(), QStringLiteral("KARTLAR"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("TARIHARALIGI")).asInteger(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("WSTATE")).asInteger(), 2);

    exec(QStringLiteral("UPDATE FORMLAR SET WSTATE=2, LBASLIK='Kart Listesi', KBASLIK='Kart Listesi', DBASLIK='Detay', "
                        "ETIKETLER='mnuRecInfo=Sayaç;BESubeler=Şube;yok=x;artık', ZORUNLUALAN='ADI,SEHIR,', "
                        "TARIHALANI='TARIH', TARIHARALIGI=2, MAXKAYIT=3 WHERE FORMADI='FKARTLAR'"));
    auto form = makeForm();
    EXPECT_TRUE(form->Maximized);
    EXPECT_EQ(form->CTSG, QStringLiteral("Kart Listesi"));
    EXPECT_EQ(form->CTSR, QStringLiteral("Kart Listesi"));
    EXPECT_EQ(form->CTSD, QStringLiteral("Detay"));
    EXPECT_EQ(form->mnuRecInfo->text(), QStringLiteral("Sayaç"));
    EXPECT_EQ(form->FormMaxKayitSayisi, QStringLiteral("3"));
    EXPECT_TRUE(form->TarihFiltresiAktif);
    EXPECT_EQ(form->SDTP1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(form->SDTP2->date(), QDate(2024, 3, 31));
    EXPECT_EQ(form->ZorunluAlan, QStringLiteral("ADI,SEHIR,"));
}

// Tabs come from the tab query; a query without rows leaves them to the fixed list.
TEST_P(StdDevTest, TabsComeFromTheTabQueryOrTheFixedList)
{
    exec(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK,TABALAN,TABSQL,TABS) VALUES "
                        "('FKARTLAR','Kartlar','SEHIR','SELECT DISTINCT SEHIR FROM KARTLAR WHERE KARTID=1','&1 Bursa')"));
    auto form = makeForm();
    ASSERT_EQ(form->TabG->count(), 2);
    EXPECT_EQ(form->TabG->tabText(1), QStringLiteral("&1 Ankara"));
    exec(QStringLiteral("UPDATE FORMLAR SET TABSQL='SELECT SEHIR FROM KARTLAR WHERE 1=0' WHERE FORMADI='FKARTLAR'"));
    auto empty = makeForm();
    ASSERT_EQ(empty->TabG->count(), 2);
    EXPECT_EQ(empty->TabG->tabText(0), QStringLiteral("&0 HEPSI"));
    EXPECT_EQ(empty->TabG->tabText(1), QStringLiteral("&1 Bursa"));
    EXPECT_FALSE(empty->TabG->isHidden());

    // The list print's page titles are set at the show, in the system's language.
    empty->FormShow();
    EXPECT_EQ(empty->PrintFooterRightTitle,
              IsTurkishSystem() ? QStringLiteral("[Sayfa #] / [Toplam Sayfalar]") : QStringLiteral("[Page #] / [Total Pages]"));
    EXPECT_TRUE(empty->PrintHeaderRightTitle.endsWith(QStringLiteral("\r[Saat Yazdırma]")));
}

TEST_P(StdDevTest, UnfilteredListIsLimitedAndAnyConditionLiftsTheLimit)
{
    exec(QStringLiteral("INSERT INTO FORMLAR (FORMADI,MAXKAYIT,LBASLIK,TABALAN,TABS) VALUES ('FKARTLAR',2,'Kartlar','SEHIR','&1 Ankara\n&2 İzmir')"));
    auto form = makeForm();
    ASSERT_EQ(form->TabG->count(), 3);
    EXPECT_EQ(form->TabG->tabText(0), QStringLiteral("&0 HEPSI"));
    form->FormShow();
    ASSERT_TRUE(form->tDBG->isActive());
    EXPECT_EQ(form->tDBG->eTop, QStringLiteral("2"));
    EXPECT_EQ(form->tDBG->recordCount(), 2);

    form->TabGChange(1);
    EXPECT_TRUE(form->tDBG->eTop.isEmpty());
    EXPECT_EQ(form->tDBG->eFilterUser, QStringLiteral("SEHIR=") + SqlQuote(QStringLiteral("Ankara")));
    EXPECT_EQ(form->tDBG->recordCount(), 2);

    form->DBG->setFilterRowText(QStringLiteral("ADI"), QStringLiteral("ali"));
    EXPECT_EQ(form->tDBG->recordCount(), 1); // Ali in Ankara; Alize is in İzmir
    EXPECT_TRUE(form->FGridFilter.contains(QStringLiteral("ADI")));

    form->TabGChange(0);
    EXPECT_EQ(form->tDBG->recordCount(), 2); // Ali, Alize
    form->DBG->clearFilter();
    EXPECT_EQ(form->tDBG->eTop, QStringLiteral("2"));
}

TEST_P(StdDevTest, BranchesOfTheUserRestrictABranchBoundList)
{
    UserBranchCodes = QStringLiteral("1,2");
    auto form = makeForm();
    form->tDBG->eSubeZorunlu = true;
    form->FormShow();
    EXPECT_EQ(form->tDBG->eFilterSube, BranchCodeFilter(QStringLiteral("1,2")));
    // The picker "Şubeler" is on the caption bar and shows the user's branches.
    EXPECT_TRUE(form->BESubeler->isVisibleTo(form.get()));
    EXPECT_EQ(form->BESubeler->text(), QStringLiteral("1,2"));
    auto *caption = form->findChild<QLabel *>(QStringLiteral("lblSubeler"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Şubeler"));
    EXPECT_EQ(caption->buddy(), form->BESubeler);
    form->BESubeler->setText(QStringLiteral("3"));
    form->Filitrele();
    EXPECT_EQ(form->tDBG->eFilterSube, BranchCodeFilter(QStringLiteral("3")));
    UserBranchCodes.clear();
}

TEST_P(StdDevTest, RightsSwitchTheActions)
{
    FormRightsActive = true;
    rights(QStringLiteral("Kartlar"), QStringLiteral("1237"));
    rights(QStringLiteral("Kartlar MENU"), QStringLiteral("1234"));
    auto form = makeForm();
    auto *menu = new QMenuBar(form.get());
    menu->setObjectName(QStringLiteral("StdMenu"));
    for (int i = 0; i < 11; ++i)
        menu->addAction(QStringLiteral("m%1").arg(i));
    form->Yetkilendirme(QStringLiteral("RESEPSIYON"), form->RightsCaption(), menu);
    EXPECT_TRUE(form->YetkiEkle);
    EXPECT_TRUE(form->YetkiYenile);
    EXPECT_TRUE(form->YetkiYazdir);
    EXPECT_FALSE(form->YetkiSil);
    EXPECT_FALSE(form->YetkiSec);
    EXPECT_FALSE(form->YetkiCogalt);
    EXPECT_FALSE(form->YetkiListele);
    EXPECT_FALSE(form->YetkiDetay);
    EXPECT_TRUE(menu->actions()[3]->isEnabled());
    EXPECT_FALSE(menu->actions()[4]->isEnabled());
    EXPECT_FALSE(menu->actions()[10]->isEnabled()); // digit 9
    // Rights are checked where the action runs, not only by the button.
    form->tDBG->open();
    EXPECT_THROW(form->ASilExecute(), std::runtime_error);
    EXPECT_THROW(form->ACogaltExecute(), std::runtime_error);
    EXPECT_EQ(form->tDBG->recordCount(), 4);
}

// "Std Formda Yazi Koyu " and "Ekranda Listeler Koyu Formatta Gorunsun" each make the list's rows
// bold; the column headers keep their font.
TEST_P(StdDevTest, BoldListSettingsMakeTheRowsBold)
{
    for (int setting = 0; setting < 3; ++setting) {
        sdm().StdFormBoldRows = setting == 1;
        sdm().ListsBoldContent = setting == 2;
        auto form = makeForm();
        form->tDBG->open();
        form->DBG->addColumn(tov::grid::GridColumn{QStringLiteral("ADI")});
        const auto font = form->DBG->cellStyle(0, 0).font;
        EXPECT_EQ(font.has_value() && font->bold(), setting != 0) << setting;
    }
    sdm().StdFormBoldRows = sdm().ListsBoldContent = false;
}

// A foreign-language user reads the filter row's hint in his language; a Turkish user the text.
TEST_P(StdDevTest, TheFilterRowHintIsTranslatedForAForeignLanguageUser)
{
    EXPECT_EQ(makeForm()->DBG->filterRowHint(), QStringLiteral("Filtrelemek için burayi kullaniniz"));
    dictionaryRow(0, QStringLiteral("Filtrelemek için burayi kullaniniz"), QStringLiteral("Type here to filter"));
    english();
    EXPECT_EQ(makeForm()->DBG->filterRowHint(), QStringLiteral("Type here to filter"));
}

// The small bar's "&Araçlar" holds the form's tools; "Zorunlu Alanları Seç" is reached there.
TEST_P(StdDevTest, TheToolsMenuOffersTheFormsTools)
{
    auto form = makeForm();
    ASSERT_NE(form->mnuSTools, nullptr);
    EXPECT_EQ(form->mnuSTools->text(), QStringLiteral("&Araçlar"));
    EXPECT_EQ(form->mnuSTools->parentWidget(), static_cast<QWidget *>(form->BMBarSmlStd));
    ASSERT_NE(form->mnuSTools->menu(), nullptr);
    EXPECT_TRUE(form->mnuSTools->menu()->actions().contains(form->AZorunlu));
    EXPECT_EQ(form->AZorunlu->text(), QStringLiteral("Zorunlu Alanları Seç"));
}

// A double click on a list row edits it; Enter is the grid's; a read-only list refuses the edit
// in the plain box with "Sadece Okuma Modu".
TEST_P(StdDevTest, ADoubleClickEditsEnterDoesNotAndAReadOnlyListSaysSo)
{
    auto form = makeForm();
    form->FormShow();
    form->show();
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 2));
    QTableView *table = form->DBG->tableView();
    table->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &enter);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Browse) << "Enter does not edit";
    emit form->DBG->rowDoubleClicked(form->DBG->currentRow());
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    form->tDBG->cancel();
    form->close();

    auto readOnly = makeForm();
    readOnly->tDBG->eAllowedUpdateKinds = {};
    readOnly->FormShow();
    script_.answer(tov::ui::Answer::Ok);
    readOnly->AYenileExecute();
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Sadece Okuma Modu"));
    EXPECT_FALSE(script_.log().back().caption.isEmpty()) << "the platform's box, under the program's name";
    EXPECT_EQ(readOnly->tDBG->state(), tov::db::DataSetState::Browse);
}

// The list's and the detail's new-item rows: their texts while adding is allowed, and a click on
// the list's row asks for a new record.
TEST_P(StdDevTest, TheNewItemRowShowsItsTextAndAddsARecord)
{
    auto form = makeForm();
    EXPECT_EQ(form->DBG->newItemRowText(), QStringLiteral("Yeni bir kayıt eklemek için buraya basınız"));
    EXPECT_EQ(form->DBD->newItemRowText(), QStringLiteral("Yeni Kayıt İçin Buraya Tıklayınız"));
    form->FormShow();
    form->resize(800, 500);
    form->show();
    QCoreApplication::processEvents();
    QHeaderView *header = form->DBG->tableView()->horizontalHeader();
    ASSERT_NE(header, nullptr);
    const int before = header->height();
    form->DBG->setInserting(false);
    EXPECT_FALSE(form->DBG->newItemRowShown());
    form->DBG->setInserting(true);
    ASSERT_TRUE(form->DBG->newItemRowShown());
    QCoreApplication::processEvents();
    EXPECT_GE(header->height(), before);
    int asked = 0;
    QObject::connect(form->DBG, &tov::grid::GridView::insertRequested, [&asked] { ++asked; });
    const QPoint inStrip(20, header->viewport()->height() - 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(inStrip), header->viewport()->mapToGlobal(QPointF(inStrip)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &press);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);
    form->tDBG->cancel();
}

TEST_P(StdDevTest, SelectionModeClosesWith99AndTheFirstField)
{
    const FormClass cls = formClass<TFKartlar>(QStringLiteral("TFKartlar"));
    QWidget *form = nullptr;
    modal_.then([](QWidget *w) {
        auto *f = qobject_cast<TFStdDev *>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->SecModu);
        f->tDBG->locate(QStringLiteral("ADI"), QStringLiteral("Veli"));
        f->ASecExecute();
    });
    EXPECT_EQ(SelectFromForm(cls, form, QStringLiteral("SEHIR='Ankara'")), 99);
    EXPECT_EQ(SelectedValue, QStringLiteral("3"));
    EXPECT_EQ(modal_.unexpected, 0);
}

TEST_P(StdDevTest, InsertEditCopyAndSaveWriteTheTable)
{
    auto form = makeForm();
    form->FormShow();
    form->AEkleExecute();
    ASSERT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);
    form->tDBG->fieldByName(QStringLiteral("KARTID")).setValue(10);
    form->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Yeni"));
    form->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=10 AND ADI='Yeni'")), 1);
    EXPECT_EQ(form->currentPage(), 0);

    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 1));
    form->AYenileExecute();
    form->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Bursa"));
    form->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=1 AND SEHIR='Bursa'")), 1);

    // The copy takes every data field but the key, OTOID fields and the ignored ones.
    form->AddCloneIgnore(QStringLiteral("notu"));
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 1));
    form->ACogaltExecute();
    ASSERT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);
    EXPECT_NE(form->tDBG->fieldByName(QStringLiteral("KARTID")).asInteger(), 1); // a new key, not the copied one
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("OTOIDNO")).isNull());
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("NOTU")).isNull());
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Bursa"));
    EXPECT_DOUBLE_EQ(form->tDBG->fieldByName(QStringLiteral("TUTAR")).asFloat(), 1.5);
    form->tDBG->fieldByName(QStringLiteral("KARTID")).setValue(11);
    form->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=11 AND SEHIR='Bursa' AND OTOIDNO IS NULL")), 1);

    // Cancel with changes asks; No keeps the edit.
    form->AYenileExecute();
    form->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Değişti"));
    script_.answer(tov::ui::Answer::No);
    EXPECT_THROW(form->BtnVazgecClick(), tov::ui::SilentAbort);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    script_.answer(tov::ui::Answer::Yes);
    form->BtnVazgecClick();
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Browse);
    EXPECT_EQ(count(QStringLiteral("ADI='Değişti'")), 0);
}

// Two desks on one row. The second desk read the row before the first saved: its save of the
// column the first changed is refused with the message that another user changed the record, and
// its typed value stays in the record (nothing lost, nothing overwritten); a change of another
// column goes through and keeps the first desk's. A row the first desk deleted is refused alike.
TEST_P(StdDevTest, TwoDesksOnOneRowLoseNothing)
{
    const QString changedByAnother = QStringLiteral("Kayıt başka bir kullanıcı tarafından değiştirilmiş ya da silinmiş.");
    auto deskA = makeForm();
    auto deskB = makeForm();
    deskA->FormShow();
    deskB->FormShow();
    for (TFKartlar *desk : {deskA.get(), deskB.get()})
        ASSERT_TRUE(desk->tDBG->locate(QStringLiteral("KARTID"), 1));

    deskA->AYenileExecute();
    deskA->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Ali Rıza"));
    deskA->AKaydetExecute();

    deskB->AYenileExecute();
    deskB->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Ali Can"));
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_THROW(deskB->AKaydetExecute(), tov::ui::SilentAbort);
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_EQ(script_.log().last().text, changedByAnother);
    EXPECT_EQ(deskB->tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(deskB->tDBG->fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("Ali Can"));
    EXPECT_EQ(count(QStringLiteral("KARTID=1 AND ADI='Ali Rıza'")), 1);

    // Cancelled and read again, the second desk changes another column of the same row.
    script_.answer(tov::ui::Answer::Yes);
    deskB->BtnVazgecClick();
    deskB->tDBG->CloseOpen();
    ASSERT_TRUE(deskB->tDBG->locate(QStringLiteral("KARTID"), 1));
    EXPECT_EQ(deskB->tDBG->fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("Ali Rıza"));
    ASSERT_TRUE(deskA->tDBG->locate(QStringLiteral("KARTID"), 1));
    deskA->AYenileExecute();
    deskA->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Bursa"));
    deskA->AKaydetExecute();
    deskB->AYenileExecute();
    deskB->tDBG->fieldByName(QStringLiteral("NOTU")).setValue(QStringLiteral("VIP"));
    deskB->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=1 AND ADI='Ali Rıza' AND SEHIR='Bursa' AND NOTU='VIP'")), 1);

    // A Boolean nobody set: the first desk's save writes it as 0, and the second desk's save of
    // another column is no conflict over it.
    sdm().DB.exec(QStringLiteral("UPDATE KARTLAR SET AKTIF = NULL WHERE KARTID = 2"));
    for (TFKartlar *desk : {deskA.get(), deskB.get()}) {
        desk->tDBG->CloseOpen();
        ASSERT_TRUE(desk->tDBG->locate(QStringLiteral("KARTID"), 2));
    }
    deskA->AYenileExecute();
    deskA->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Bodrum"));
    deskA->AKaydetExecute();
    deskB->AYenileExecute();
    deskB->tDBG->fieldByName(QStringLiteral("NOTU")).setValue(QStringLiteral("geç gelecek"));
    EXPECT_NO_THROW(deskB->AKaydetExecute());
    EXPECT_EQ(count(QStringLiteral("KARTID=2 AND SEHIR='Bodrum' AND NOTU='geç gelecek' AND AKTIF=0")), 1);

    // A row the other desk deleted.
    ASSERT_TRUE(deskA->tDBG->locate(QStringLiteral("KARTID"), 3));
    ASSERT_TRUE(deskB->tDBG->locate(QStringLiteral("KARTID"), 3));
    script_.answer(tov::ui::Answer::Yes);
    deskA->ASilExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=3")), 0);
    deskB->AYenileExecute();
    deskB->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Veli Can"));
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_THROW(deskB->AKaydetExecute(), tov::ui::SilentAbort);
    EXPECT_EQ(script_.log().last().text, changedByAnother);
    EXPECT_EQ(count(QStringLiteral("KARTID=3")), 0) << "an update never brings a deleted row back";
}

// The server goes away while a record is saved: the clerk reads why, the record stays as typed
// in edit state, and once the server is back the same save writes it.
TEST_P(StdDevTest, ASaveWhenTheServerIsGoneKeepsTheRecordForTheNextSave)
{
    auto form = makeForm();
    form->FormShow();
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 2));
    form->AYenileExecute();
    form->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Muğla"));
    {
        tov::test::FailingConnection faults(sdm().DB);
        faults.failStatement(1, tov::test::FailingConnection::lost(), QStringLiteral("UPDATE"));
        script_.answer(tov::ui::Answer::Ok);
        EXPECT_THROW(form->AKaydetExecute(), tov::ui::SilentAbort);
    }
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_TRUE(script_.log().last().text.startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı koptu: "))) << script_.log().last().text.toStdString();
    EXPECT_TRUE(script_.log().last().text.endsWith(QStringLiteral("Kayıt yazılamadı; girdiğiniz bilgiler ekranda duruyor. Bağlantı gelince yeniden kaydediniz.")));
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Muğla"));
    EXPECT_EQ(count(QStringLiteral("SEHIR='Muğla'")), 0);
    form->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=2 AND SEHIR='Muğla'")), 1);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Browse);
}

// A real server that ends the desk's session (a restart, a network cut): the save says so in
// Turkish, keeps the record as typed, and the next save, on a new session, writes it.
TEST_P(StdDevTest, ASaveAfterTheServerEndedTheSessionIsWrittenOnTheNextTry)
{
    if (GetParam() != tov::db::Engine::PostgreSQL)
        GTEST_SKIP() << "needs a server that ends a session";
    auto form = makeForm();
    form->FormShow();
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 2));
    form->AYenileExecute();
    form->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Muğla"));
    tov::db::Connection admin;
    admin.open(scratch_->connectionString());
    admin.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {sdm().DB.scalar(QStringLiteral("SELECT pg_backend_pid()"))});
    QThread::msleep(200);
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_THROW(form->AKaydetExecute(), tov::ui::SilentAbort);
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_TRUE(script_.log().last().text.startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı koptu: "))) << script_.log().last().text.toStdString();
    EXPECT_TRUE(script_.log().last().text.contains(QStringLiteral("Kayıt yazılamadı")));
    EXPECT_FALSE(script_.log().last().text.contains(QStringLiteral("This probably means"))) << "the server's first line only";
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Muğla"));
    form->AKaydetExecute();
    EXPECT_EQ(admin.scalar(QStringLiteral("SELECT COUNT(*) FROM KARTLAR WHERE KARTID=2 AND SEHIR='Muğla'")).toInt(), 1);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Browse);
}

TEST_P(StdDevTest, RequiredFieldStopsTheSaveNamingTheFirst)
{
    exec(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK,ZORUNLUALAN) VALUES ('FKARTLAR','Kartlar','SEHIR,NOTU,')"));
    auto form = makeForm();
    form->show();
    form->FormShow();
    form->dsDBG->setDisplayLabel(QStringLiteral("SEHIR"), QStringLiteral("Şehir"));
    form->AEkleExecute();
    form->tDBG->fieldByName(QStringLiteral("KARTID")).setValue(20);
    try {
        form->AKaydetExecute();
        FAIL() << "saved without the required fields";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Şehir Alanı Doldurulması Zorunludur"))) << e.what();
    }
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("KARTID=20")), 0);

    // A foreign-language user reads the dictionary's text, found under its "%s" form.
    dictionaryRow(1, QStringLiteral("%s Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce Bu Alanı Doldurunuz"),
                  QStringLiteral("The field %s must be filled before saving"));
    english();
    try {
        form->AKaydetExecute();
        FAIL() << "saved without the required fields";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("The field Şehir must be filled before saving"));
    }
    form->tDBG->cancel();
}

TEST_P(StdDevTest, DeleteAsksWithTheCountAndForeignKeyRefusalsAreNamed)
{
    auto form = makeForm();
    form->FormShow();
    form->DBG->selectAll();
    script_.answer(tov::ui::Answer::No);
    form->ASilExecute();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("4 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    EXPECT_EQ(count(QStringLiteral("1=1")), 4);
    form->DBG->clearSelection();
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 4));
    script_.answer(tov::ui::Answer::Yes);
    form->ASilExecute();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    EXPECT_EQ(count(QStringLiteral("1=1")), 3);
    // The row the list stands on now is the one shown selected: the next delete names what it takes.
    EXPECT_EQ(form->DBG->selectedRows(), QList<int>{form->tDBG->recNo() - 1});

    // One row selected and another focused: both go.
    form->DBG->clearSelection();
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 2));
    const int second = form->tDBG->recNo() - 1;
    QTableView *table = form->DBG->tableView();
    table->selectionModel()->select(table->model()->index(second, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(form->DBG->selectedRows(), QList<int>{second});
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 3));
    ASSERT_EQ(form->DBG->selectedRows(), QList<int>{second});
    script_.answer(tov::ui::Answer::Yes);
    form->ASilExecute();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("2 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    EXPECT_EQ(count(QStringLiteral("KARTID IN (2,3)")), 0);
    EXPECT_EQ(count(QStringLiteral("1=1")), 1);
    exec(QStringLiteral("INSERT INTO KARTLAR (KARTID,ADI) VALUES (2,'Alize')"));
    exec(QStringLiteral("INSERT INTO KARTLAR (KARTID,ADI) VALUES (3,'Veli')"));
    form->tDBG->CloseOpen();

    sdm().DB.execNative(QStringLiteral("CREATE TABLE KARTHAR (HARID INTEGER PRIMARY KEY, KARTID INTEGER REFERENCES KARTLAR(KARTID))"));
    exec(QStringLiteral("INSERT INTO KARTHAR (HARID,KARTID) VALUES (1,1)"));
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 1));
    script_.answer(tov::ui::Answer::Yes);
    try {
        form->ASilExecute();
        FAIL() << "a referenced row was deleted";
    } catch (const std::runtime_error &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.startsWith(QStringLiteral("Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili tablo: "))) << e.what();
        if (GetParam() == tov::db::Engine::PostgreSQL)
            EXPECT_TRUE(text.endsWith(QStringLiteral("karthar"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(count(QStringLiteral("KARTID=1")), 1);
}

// A key already taken: the clerk reads so in Turkish (the engine's own words follow), the row
// stays as typed, and the counter repair is offered for an integer id.
TEST_P(StdDevTest, DuplicateKeyWithoutRepairIsNotReportedAsRepaired)
{
    auto form = makeForm();
    form->FormShow();
    form->AEkleExecute();
    EXPECT_EQ(form->mnuRecInfo->text(), QStringLiteral("5 / 5")) << "the new row is counted once";
    form->tDBG->fieldByName(QStringLiteral("KARTID")).setValue(1); // taken
    script_.answer(tov::ui::Answer::No).answer(tov::ui::Answer::Ok);
    EXPECT_THROW(form->AKaydetExecute(), tov::ui::SilentAbort);
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_EQ(script_.log()[0].text, QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?"));
    EXPECT_FALSE(script_.log().last().text.contains(QStringLiteral("Hatası Düzeltildi")));
    EXPECT_TRUE(script_.log().last().text.startsWith(
        QStringLiteral("Kayıt yazılamadı: aynı anahtarla başka bir kayıt var. Girdiğiniz bilgiler ekranda duruyor.\r")))
        << qPrintable(script_.log().last().text);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);

    // Answered Yes, the key comes from the counter and the message says so.
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    EXPECT_THROW(form->AKaydetExecute(), tov::ui::SilentAbort);
    EXPECT_TRUE(script_.log().last().text.contains(QStringLiteral("Hatası Düzeltildi")));
    EXPECT_NE(form->tDBG->fieldByName(QStringLiteral("KARTID")).asInteger(), 1);
    form->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("1=1")), 5);
}

TEST_P(StdDevTest, TableEditorOpensTheStandardListOverATable)
{
    InstallStdDevTableEditor();
    modal_.then([](QWidget *w) {
        auto *f = qobject_cast<TFStdDev *>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), QStringLiteral("KARTLAR"));
        EXPECT_TRUE(f->tDBG->isActive());
        EXPECT_EQ(f->tDBG->recordCount(), 2);
        f->KapatExecute();
    });
    EXPECT_EQ(ShowTableEditor(QStringLiteral("KARTLAR"), QStringLiteral("SEHIR='Ankara'"), QStringLiteral("Kartlar")), int(mrCancel));

    // Without a caption the list is "<table> Listesi"; a statement's form is "F" + its table,
    // the statement found by "SELECT " anywhere in the text.
    struct Seen {
        QString name, caption;
        int rows = -1;
    } seen;
    auto look = [&seen](QWidget *w) {
        auto *f = qobject_cast<TFStdDev *>(w);
        ASSERT_NE(f, nullptr);
        seen = {f->objectName(), f->windowTitle(), f->tDBG->recordCount()};
        f->KapatExecute();
    };
    modal_.then(look);
    ShowTableEditor(QStringLiteral("USERD"), QString(), QString());
    EXPECT_EQ(seen.name, QStringLiteral("USERD"));
    EXPECT_EQ(seen.caption, QStringLiteral("USERD Listesi"));
    modal_.then(look);
    ShowTableEditor(QStringLiteral("  select KARTID,ADI from dbo.[KARTLAR] WHERE KARTID<3"), QString(), QStringLiteral("İlk Kartlar"));
    EXPECT_EQ(seen.name, QStringLiteral("FKARTLAR"));
    EXPECT_EQ(seen.caption, QStringLiteral("İlk Kartlar"));
    EXPECT_EQ(seen.rows, 2);
    EXPECT_EQ(modal_.unexpected, 0);
    SetTableEditor({});
}

TEST_P(StdDevTest, SavingAFormOpenedOnTheRecordPageClosesItWithTheKeyAndMovingSavesAndStays)
{
    exec(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK,KAYITSAYFASIAKTIF) VALUES ('FKARTLAR','Kartlar',1)"));
    // Opened on the list page: moving on while editing saves the row and stays on the record page.
    auto form = makeForm();
    form->FormShow();
    ASSERT_NE(form->TSR, nullptr);
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 1));
    form->AYenileExecute();
    EXPECT_EQ(form->currentPage(), 1);
    form->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Ali Rıza"));
    form->ASonrakiExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=1 AND ADI='Ali Rıza'")), 1);
    EXPECT_EQ(form->currentPage(), 1);
    EXPECT_FALSE(form->Browser);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("KARTID")).asInteger(), 2);

    // Opened on the record page (as the openers' edit mode does): saving ends the form with OK and
    // leaves the first field of the saved row.
    auto edit = makeForm();
    edit->AP = 1;
    edit->Modal = true;
    edit->FormShow();
    ASSERT_TRUE(edit->tDBG->locate(QStringLiteral("KARTID"), 3));
    edit->AYenileExecute();
    edit->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Sivas"));
    SelectedValue.clear();
    edit->AKaydetExecute();
    EXPECT_EQ(SelectedValue, QStringLiteral("3"));
    EXPECT_EQ(edit->result(), int(mrOk));
    EXPECT_EQ(count(QStringLiteral("KARTID=3 AND SEHIR='Sivas'")), 1);
}

TEST_P(StdDevTest, DetailPageShowsTheRowsOfTheCurrentListRow)
{
    sdm().DB.execNative(QStringLiteral("CREATE TABLE KARTHAR (HARID INTEGER PRIMARY KEY, KARTID INTEGER, ACIKLAMA VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO KARTHAR (HARID,KARTID,ACIKLAMA) VALUES (1,1,'a'),(2,1,'b'),(3,2,'c')"));
    exec(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK,DBASLIK,DETAYTABLO,DETAYKEY,MASTERKEY) "
                        "VALUES ('FKARTLAR','Kartlar','ADI','KARTHAR','KARTID','KARTID')"));
    auto form = makeForm();
    form->FormShow();
    ASSERT_NE(form->TSD, nullptr);
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 1));
    form->ADetayExecute();
    EXPECT_EQ(form->currentPage(), 2);
    ASSERT_TRUE(form->tDetay && form->tDetay->isActive());
    EXPECT_EQ(form->tDetay->recordCount(), 2);
    EXPECT_EQ(form->mnuFormCaption->text(), QStringLiteral("Ali")); // the detail title is a field of the row
    form->ADgeriExecute();
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_FALSE(form->tDetay->isActive());
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 2));
    form->ADetayExecute();
    EXPECT_EQ(form->tDetay->recordCount(), 1);
}

TEST_P(StdDevTest, TheRecordGridShowsTheRowsOfTheRecordAndTakesTheRecordActions)
{
    sdm().DB.execNative(QStringLiteral("CREATE TABLE KARTHAR (HARID INTEGER PRIMARY KEY, KARTID INTEGER, ACIKLAMA VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO KARTHAR (HARID,KARTID,ACIKLAMA) VALUES (1,1,'a'),(2,1,'b'),(3,2,'c')"));
    TDDSet movements;
    movements.setConnection(&sdm().DB);
    int ownInserts = 0;
    movements.events().beforeInsert = [&](tov::db::DataSet &) { ++ownInserts; };
    auto harCount = [this](const QString &condition) {
        return SqlLookup(QStringLiteral("SELECT COUNT(*) FROM KARTHAR WHERE ") + condition).toInt();
    };
    {
        TFKartHar form(&movements);
        form.DoCreate();
        EXPECT_EQ(form.FtRec, &movements);
        form.FormShow();
        // The record page stays for its grid although FORMLAR does not ask for it.
        ASSERT_NE(form.TSR, nullptr);
        EXPECT_TRUE(form.Panel3->isVisibleTo(form.TSR));
        ASSERT_TRUE(form.tDBG->locate(QStringLiteral("KARTID"), 1));
        form.AYenileExecute();
        ASSERT_EQ(form.currentPage(), 1);
        ASSERT_TRUE(movements.isActive());
        EXPECT_EQ(movements.recordCount(), 2);
        form.AktifTblViewBul();
        form.AktifTableBul();
        EXPECT_EQ(form.AktifTblView, form.RDBD);
        EXPECT_EQ(form.AktifTable, &movements);

        // Insert on the record page adds a row to the record grid, not to the list.
        EXPECT_TRUE(form.AEkleUpdate());
        form.AEkleExecute();
        EXPECT_EQ(movements.state(), tov::db::DataSetState::Insert);
        EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Edit);
        EXPECT_EQ(ownInserts, 1); // the dataset's own handler still runs
        EXPECT_EQ(form.RDBD->currentRow(), movements.recNo() - 1);
        movements.fieldByName(QStringLiteral("HARID")).setValue(4);
        movements.fieldByName(QStringLiteral("KARTID")).setValue(1);
        movements.fieldByName(QStringLiteral("ACIKLAMA")).setValue(QStringLiteral("d"));
        movements.post();
        EXPECT_EQ(harCount(QStringLiteral("KARTID=1")), 3);

        // Copy takes the row but its key; delete goes at once, without a question.
        form.ACogaltExecute();
        ASSERT_EQ(movements.state(), tov::db::DataSetState::Insert);
        EXPECT_EQ(movements.fieldByName(QStringLiteral("ACIKLAMA")).asString(), QStringLiteral("d"));
        EXPECT_NE(movements.fieldByName(QStringLiteral("HARID")).asInteger(), 4);
        movements.cancel();
        ASSERT_TRUE(movements.locate(QStringLiteral("HARID"), 4));
        form.RDBD->setCurrentRow(movements.recNo() - 1);
        EXPECT_TRUE(form.ASilUpdate());
        form.ASilExecute();
        EXPECT_EQ(harCount(QStringLiteral("HARID=4")), 0);
        EXPECT_TRUE(script_.log().isEmpty());
        script_.answer(tov::ui::Answer::No);
        form.ARecSatirSilExecute();
        EXPECT_EQ(script_.log().last().text, QStringLiteral("Seçili Satır Silinecektir ; Emin misiniz ?"));
        EXPECT_EQ(harCount(QStringLiteral("KARTID=1")), 2);

        // Moving the list on the record page saves the row and the record grid follows.
        form.ASonrakiExecute();
        EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("KARTID")).asInteger(), 2);
        ASSERT_TRUE(movements.isActive());
        EXPECT_EQ(movements.recordCount(), 1);

        // A new list row is posted before a row of the record grid is added to it.
        form.KapatExecute(); // cancel the record page
        ASSERT_EQ(form.currentPage(), 0);
        form.AEkleExecute();
        ASSERT_EQ(form.tDBG->state(), tov::db::DataSetState::Insert);
        form.tDBG->fieldByName(QStringLiteral("KARTID")).setValue(30);
        form.tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Yeni"));
        form.AEkleExecute(); // on the record page now: a record grid row
        EXPECT_EQ(count(QStringLiteral("KARTID=30")), 1);
        EXPECT_EQ(movements.state(), tov::db::DataSetState::Insert);
        EXPECT_EQ(ownInserts, 3);
        movements.cancel();
        form.tDBG->cancel();
    }
    // The form gone, the dataset has its own handler back.
    movements.close();
    movements.setMasterSource(nullptr);
    movements.eFilter.clear();
    movements.open();
    movements.insert();
    EXPECT_EQ(ownInserts, 4);
    movements.cancel();
}

TEST_P(StdDevTest, WithoutARecordPageTheListEditsAsTheRightsAllow)
{
    FormRightsActive = true;
    rights(QStringLiteral("Kartlar"), QStringLiteral("12"));
    {
        auto form = makeForm();
        form->FormShow();
        EXPECT_EQ(form->TSR, nullptr);
        EXPECT_FALSE(form->DBG->editable());
        EXPECT_TRUE(form->DBG->inserting());
        EXPECT_FALSE(form->dsDBG->autoEdit());
    }
    ClearFormRightsCache();
    exec(QStringLiteral("DELETE FROM USERD"));
    rights(QStringLiteral("Kartlar"), QStringLiteral("123"));
    auto form = makeForm();
    form->FormShow();
    ASSERT_TRUE(form->DBG->editable());
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 2));
    const int row = form->tDBG->recNo() - 1;
    const int sehir = form->tDBG->fieldByName(QStringLiteral("SEHIR")).index();
    // A value typed into a cell starts the edit; moving to another row posts it.
    EXPECT_TRUE(form->dsDBG->setData(form->dsDBG->index(row, sehir), QStringLiteral("Bursa")));
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(form->SBarPanel0->text(), QStringLiteral("Düzelt"));
    form->tDBG->setRecNo(row == 0 ? 2 : 1);
    EXPECT_EQ(count(QStringLiteral("KARTID=2 AND SEHIR='Bursa'")), 1);
    EXPECT_EQ(form->SBarPanel0->text(), QString());
    // Edit puts the focus on the row in the list.
    form->AYenileExecute();
    EXPECT_EQ(form->DBG->currentRow(), form->tDBG->recNo() - 1);
    EXPECT_EQ(form->DBG->currentColumn(), 0);
    form->tDBG->cancel();
    // View only: no edit starts by typing.
    form->AGorExecute();
    EXPECT_FALSE(form->dsDBG->setData(form->dsDBG->index(row, sehir), QStringLiteral("Sivas")));
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Browse);

    // A list whose rows may not be changed does not edit, whatever the rights.
    auto readOnly = makeForm();
    readOnly->tDBG->eAllowedUpdateKinds = UpdateKind::Insert;
    readOnly->FormShow();
    EXPECT_FALSE(readOnly->DBG->editable());
    EXPECT_TRUE(readOnly->DBG->inserting());
}

TEST_P(StdDevTest, TypingIntoAListCellEditsItOnlyWhenTheListMayEdit)
{
    rights(QStringLiteral("Kartlar"), QStringLiteral("123"));
    auto form = makeForm();
    form->FormShow();
    showActive(*form);
    ASSERT_EQ(form->TSR, nullptr);
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KARTID"), 2));
    const int sehir = form->tDBG->fieldByName(QStringLiteral("SEHIR")).index();
    QTableView *table = form->DBG->tableView();
    auto typeInto = [&](const QString &text) {
        form->DBG->setCurrentRow(form->tDBG->recNo() - 1);
        form->DBG->setCurrentColumn(sehir);
        table->setFocus();
        for (const QChar c : text) // each key goes where the clerk's would: the focused control
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QApplication::processEvents();
    };

    // The first key opens the editor and replaces the cell's text; Enter hands the value over.
    typeInto(QStringLiteral("Bursa"));
    ASSERT_TRUE(form->DBG->isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Bursa"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor hands its value over once the key is done
    EXPECT_FALSE(form->DBG->isEditing());
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Bursa"));
    form->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=2 AND SEHIR='Bursa'")), 1);

    // Shown for viewing only, the list opens no editor: no keystroke looks taken and is lost.
    form->AGorExecute();
    typeInto(QStringLiteral("Sivas"));
    EXPECT_FALSE(form->DBG->isEditing());
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Browse);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Bursa"));

    // A row put into edit is typed into even then.
    form->AYenileExecute();
    typeInto(QStringLiteral("Sivas"));
    ASSERT_TRUE(form->DBG->isEditing());
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Sivas"));
    form->AKaydetExecute();
    EXPECT_EQ(count(QStringLiteral("KARTID=2 AND SEHIR='Sivas'")), 1);

    // Tab hands the value over and goes on to the next cell; Esc drops only what the editor holds.
    form->dsDBG->setAutoEdit(true);
    typeInto(QStringLiteral("Bolu"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Bolu"));
    EXPECT_EQ(form->DBG->currentColumn(), sehir + 1);
    typeInto(QStringLiteral("Kars"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(form->DBG->isEditing());
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Bolu"));
    // A number cell keeps letters out of the row: the editor stays open, marked, with the text.
    const int tutar = form->tDBG->fieldByName(QStringLiteral("TUTAR")).index();
    form->DBG->setCurrentColumn(tutar);
    table->setFocus();
    QTest::keyClick(table, 'x');
    QApplication::processEvents();
    ASSERT_TRUE(form->DBG->isEditing());
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(form->DBG->isEditing());
    EXPECT_EQ(editor->text(), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(form->tDBG->fieldByName(QStringLiteral("TUTAR")).value().toDouble(), 2.75);
    form->DBG->cancelEdit();
    form->tDBG->cancel();
    form->hide();
}

TEST_P(StdDevTest, TheStatusPanelNamesTheListsState)
{
    auto form = makeForm();
    EXPECT_EQ(form->SBarPanel0->text(), QStringLiteral("Aktif Değil"));
    form->FormShow();
    EXPECT_EQ(form->SBarPanel0->text(), QString());
    form->AYenileExecute();
    EXPECT_EQ(form->SBarPanel0->text(), QStringLiteral("Düzelt"));
    form->tDBG->cancel();
    EXPECT_EQ(form->SBarPanel0->text(), QString());
    form->AEkleExecute();
    EXPECT_EQ(form->SBarPanel0->text(), QStringLiteral("Yeni Kayıt"));
    form->tDBG->cancel();
    form->tDBG->close();
    EXPECT_EQ(form->SBarPanel0->text(), QStringLiteral("Aktif Değil"));
}

TEST_P(StdDevTest, TheFormSeesKeysFirst)
{
    exec(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK) VALUES ('FKARTKUTU','Kartlar')"));
    TFKartKutu form;
    form.DoCreate();
    showActive(form);
    ASSERT_NE(form.TSR, nullptr); // its boxes keep the record page

    // Home and End move the list.
    QLineEdit *filter = form.DBG->filterRowEditor(0);
    ASSERT_EQ(QApplication::focusWidget(), filter); // the first show puts the cursor into the filter row
    press(filter, Qt::Key_End);
    EXPECT_EQ(form.tDBG->recNo(), 4);
    EXPECT_EQ(form.DBG->currentRow(), 3);
    press(filter, Qt::Key_Home);
    EXPECT_EQ(form.tDBG->recNo(), 1);
    filter->setText(QStringLiteral("abc def"));
    filter->setCursorPosition(0);
    press(filter, Qt::Key_Delete, Qt::ControlModifier); // swallowed
    EXPECT_EQ(filter->text(), QStringLiteral("abc def"));
    filter->clear();

    // Enter in the list is the list's own and edits nothing; a double click edits the row on the
    // record page.
    form.DBG->tableView()->setFocus();
    press(form.DBG->tableView(), Qt::Key_Return);
    EXPECT_EQ(form.currentPage(), 0);
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Browse);
    emit form.DBG->rowDoubleClicked(form.DBG->currentRow());
    ASSERT_EQ(form.currentPage(), 1);
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Edit);

    // Enter in a box moves to the next box, tab stop or not; Shift+Enter back. The focused
    // control's name goes to the main window's status line.
    form.first->setFocus();
    press(form.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.second);
    EXPECT_EQ(StatusText(0), QStringLiteral("EAdi"));
    press(form.second, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.first);
    EXPECT_TRUE(form.isVisible()); // no default button closed the form

    // Ctrl+Insert on the record page posts the row and opens a new one.
    form.tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Bolu"));
    press(form.first, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("KARTID=1 AND SEHIR='Bolu'")), 1);
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Insert);
    form.tDBG->cancel();
    form.hide();
}

TEST_P(StdDevTest, TheWheelMovesTheFocusedListOneRowANotch)
{
    auto form = makeForm();
    showActive(*form);
    form->DBG->tableView()->setFocus();
    form->DBG->setCurrentRow(0);
    ASSERT_EQ(form->tDBG->recNo(), 1);
    // Turned towards the user over another control: one row down per notch.
    wheel(form->mnuFormCaption, -1);
    EXPECT_EQ(form->DBG->currentRow(), 1);
    EXPECT_EQ(form->tDBG->recNo(), 2);
    wheel(form->mnuFormCaption, -2);
    EXPECT_EQ(form->tDBG->recNo(), 4);
    wheel(form->mnuFormCaption, -1); // the last row: no new row either
    EXPECT_EQ(form->tDBG->recNo(), 4);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Browse);
    wheel(form->DBG->tableView()->viewport(), 5);
    EXPECT_EQ(form->tDBG->recNo(), 1);
    EXPECT_TRUE(form->DBG->tableView()->hasFocus()); // not into the filter row
    // With the focus in a box the wheel is the box's own.
    form->DBG->focusFilterRow();
    wheel(form->mnuFormCaption, -1);
    EXPECT_EQ(form->tDBG->recNo(), 1);
    form->hide();
}

TEST_P(StdDevTest, TheFilterRowStepsDatesAndEnterOnTheLastColumnAddsARow)
{
    auto form = makeForm();
    showActive(*form);
    const int tarih = form->DBG->columnIndex(QStringLiteral("TARIH"));
    ASSERT_GE(tarih, 0);
    form->DBG->focusFilterRow(tarih);
    QLineEdit *editor = form->DBG->filterRowEditor(tarih);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    press(editor, Qt::Key_Down); // empty: today
    EXPECT_EQ(editor->text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(form->tDBG->recordCount(), 1);
    press(editor, Qt::Key_Down);
    EXPECT_EQ(editor->text(), QStringLiteral("06.03.2024"));
    EXPECT_EQ(form->tDBG->recordCount(), 1);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("Veli"));
    press(editor, Qt::Key_Up);
    press(editor, Qt::Key_Up);
    EXPECT_EQ(editor->text(), QStringLiteral("04.03.2024"));
    EXPECT_EQ(form->tDBG->recordCount(), 0);
    editor->clear();
    form->DBG->clearFilter();
    EXPECT_EQ(form->tDBG->recordCount(), 4);

    // The list edits (no record page): Enter in the last column's editor adds a row.
    ASSERT_TRUE(form->DBG->editable());
    QTableView *table = form->DBG->tableView();
    int last = -1;
    for (int c = 0; c < form->DBG->columns().size(); ++c)
        if (form->DBG->columns()[c].visible)
            last = c;
    const QModelIndex cell = table->model()->index(0, last);
    table->setFocus();
    table->setCurrentIndex(cell);
    table->edit(cell);
    ASSERT_TRUE(form->DBG->isEditing());
    press(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);
    EXPECT_EQ(form->DBG->currentColumn(), form->DBG->firstVisibleColumn());
    form->tDBG->cancel();
    form->hide();
}

TEST_P(StdDevTest, RequiredFieldsChosenAreStoredAndCheckedAtOnce)
{
    auto form = makeForm();
    form->FormShow();
    UserLevel = 4;
    EXPECT_THROW(form->AZorunluExecute(), std::runtime_error);
    UserLevel = 5;
    script_.enter(QStringLiteral("1,2")); // ADI and SEHIR
    form->AZorunluExecute();
    EXPECT_EQ(SqlLookup(QStringLiteral("SELECT ZORUNLUALAN FROM FORMLAR WHERE FORMADI='FKARTLAR'")), QStringLiteral("ADI,SEHIR,"));
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("SEHIR")).isRequired());
    EXPECT_FALSE(form->tDBG->fieldByName(QStringLiteral("NOTU")).isRequired());
    EXPECT_EQ(form->ZorunluAlan, QStringLiteral("ADI,SEHIR,"));

    // A required field left empty names the field and keeps the row open.
    form->AEkleExecute();
    form->tDBG->fieldByName(QStringLiteral("KARTID")).setValue(40);
    form->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Yeni"));
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_THROW(form->tDBG->post(), tov::ui::SilentAbort);
    EXPECT_EQ(script_.log().last().text, QStringLiteral("'SEHIR' alanını doldurmak zorundasınız!"));
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("KARTID=40")), 0);
    form->tDBG->cancel();
}

TEST_P(StdDevTest, TheDateBarsButtonsChoosePeriods)
{
    exec(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK,TARIHALANI,TARIHARALIGI) VALUES ('FKARTLAR','Kartlar','TARIH',1)"));
    auto form = makeForm();
    form->show();
    EXPECT_TRUE(form->PStdT->isVisible());
    EXPECT_EQ(form->tDBG->recordCount(), 1); // today only: Alize, late in the day
    form->BBBuay->click();
    EXPECT_EQ(form->mnuDateSetter->text(), QStringLiteral("Bu Ay"));
    EXPECT_EQ(form->SDTP1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(form->SDTP2->date(), QDate(2024, 3, 31));
    EXPECT_EQ(form->tDBG->recordCount(), 3);
    form->bbOncekGun->click();
    EXPECT_EQ(form->mnuDateSetter->text(), QStringLiteral("Bu Hafta"));
    EXPECT_EQ(form->SDTP1->date(), QDate(2024, 3, 4));
    EXPECT_EQ(form->SDTP2->date(), QDate(2024, 3, 10));
    EXPECT_EQ(form->tDBG->recordCount(), 2);
    form->mnuDatePeriods->actions()[3]->trigger(); // "Geçen Ay"
    EXPECT_EQ(form->mnuDateSetter->text(), QStringLiteral("Geçen Ay"));
    EXPECT_EQ(form->tDBG->recordCount(), 1);
    form->hide();
}

TEST_P(StdDevTest, AStandardFormKeepsSevenTenthsOfTheMainWindow)
{
    QWidget main;
    main.setObjectName(QStringLiteral("FMain"));
    main.resize(1000, 800);
    main.show();
    SetMainForm(&main);
    auto form = makeForm();
    form->show();
    form->resize(300, 200);
    EXPECT_GE(form->width(), 700);
    EXPECT_GE(form->height(), 560);
    EXPECT_EQ(form->pos(), QPoint(10, 100));
    form->hide();
    SetMainForm(nullptr);
}

// A picture of a list form with a group, the filter row and a footer sum, for a look by eye
// (<build>/screenshots/StdDevList.png).
TEST_P(StdDevTest, ScreenshotOfAGroupedListWithAFooterSum)
{
    auto form = makeForm();
    form->resize(900, 500);
    form->FormShow();
    form->DBG->groupBy(QStringLiteral("SEHIR"));
    form->DBG->setFooterVisible(true);
    form->DBG->setColumnSummary(QStringLiteral("TUTAR"), tov::grid::SummaryPosition::Footer, tov::grid::SummaryKind::Sum);
    EXPECT_DOUBLE_EQ(form->DBG->footerSummary(QStringLiteral("TUTAR")).toDouble(), 17.25);
    form->show();
    QCoreApplication::processEvents();
    const QPixmap shot = form->grab();
    ASSERT_FALSE(shot.isNull());
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
    QDir().mkpath(folder);
    if (GetParam() == tov::db::Engine::SQLite)
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/StdDevList.png"), "PNG"));
    form->hide();
}

TOV_ENGINE_TEST_SUITE(StdDevTest);

#include "StdDevTest.moc"
