#include "StdFormsFixture.h"
#include "StdForms/Config.h"
#include "StdForms/FormOpeners.h"

#include "core/Connections.h"
#include "core/Params.h"
#include "core/SqlRoutines.h"

#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSet>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::ModalScript;
using tov::test::StdFormsTest;

namespace {

class ConfigTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        if (IsSkipped())
            return;
        const char *rows[][4] = {
            {"HOTEL", "KaleKilit", "Kilit Tipi", "1"},
            {"HOTEL", "KaleKilit", "KAPIKILITODALAR Tablosu Olusturuldu", "1"},
            {"HOTEL", "KapiKart", "Master Kart Aktif", "1"},
            {"HOTEL", "KapiKart", "Klima Kart Aktif", "0"},
            {"HOTEL", "PC1-KaleKilit", "Encoder Port", "COM1"},
            {"HOTEL", "PC2-KaleKilit", "Encoder Port", "COM3"},
            {"HOTEL", "Sistem", "Manuel Kart Sifresi", "4321"},
            {"HOTEL", "Sistem", "Parametreleri Hafızada Tut", "1"},
            {"HOTEL", "Printer", "Kart Yazıcısı", "Kilit Kodlayıcı"},
            {"OTELX", "KaleKilit", "Kilit Tipi", "2"}, // another program of the family
        };
        for (const auto &r : rows)
            ExecSql(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES (%1,%2,%3,%4)")
                        .arg(SqlQuote(QString::fromUtf8(r[0])), SqlQuote(QString::fromUtf8(r[1])), SqlQuote(QString::fromUtf8(r[2])),
                             SqlQuote(QString::fromUtf8(r[3]))),
                    &sdm().DB);
    }

    // The filters of the station's "Çalışma Parametreleri" and "Bilgisayar Parametreleri" menus.
    static QString stationFilter()
    {
        return QStringLiteral("(SECTIONSTR LIKE ") + SqlQuote(QStringLiteral("%KaleKilit%")) + QStringLiteral(" OR SECTIONSTR LIKE ") +
               SqlQuote(QStringLiteral("%KapiKart%")) + QStringLiteral(" OR  KEYNAME='Manuel Kart Sifresi') AND PROGNAME=") +
               SqlQuote(ConfigProgName);
    }
    static QString computerFilter()
    {
        return QStringLiteral("SECTIONSTR LIKE ") + SqlQuote(ComputerName() + u'-' + QStringLiteral("KaleKilit%")) +
               QStringLiteral(" AND PROGNAME=") + SqlQuote(ConfigProgName);
    }

    // Opens the editor as the menus do: through the opener, list mode, modal.
    void open(const QString &filter, std::function<void(TFConfig *)> inside)
    {
        const auto cls = FindFormClass(QStringLiteral("TFConfig"));
        ASSERT_TRUE(cls.has_value());
        modal_.then([inside](QWidget *w) {
            auto *f = qobject_cast<TFConfig *>(w);
            ASSERT_NE(f, nullptr) << w->metaObject()->className();
            inside(f);
            if (f->isVisible())
                f->KapatExecute();
        });
        QWidget *form = nullptr;
        OpenForm(*cls, form, 0, filter, true, 0);
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(modal_.unexpected, 0);
        EXPECT_EQ(modal_.pending(), 0);
    }

    static QStringList listedRows(TFConfig *f)
    {
        QStringList rows;
        if (!f->tDBG->isActive())
            return rows;
        for (f->tDBG->first(); !f->tDBG->eof(); f->tDBG->next())
            rows << f->tDBG->fieldByName(QStringLiteral("PROGNAME")).asString() + u'/' +
                        f->tDBG->fieldByName(QStringLiteral("SECTIONSTR")).asString() + u'/' +
                        f->tDBG->fieldByName(QStringLiteral("KEYNAME")).asString();
        rows.sort();
        return rows;
    }

    // Types into an editor as the keyboard does (a read-only editor takes nothing).
    static void type(QLineEdit *editor, const QString &text)
    {
        editor->selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(editor, &press);
    }
};

TEST_P(ConfigTest, TheMenusFilterShowsOnlyTheirParameters)
{
    struct Case {
        const char *menu;
        QString filter;
        QStringList rows;
    } cases[] = {
        {"Çalışma Parametreleri", stationFilter(),
         {QStringLiteral("HOTEL/KaleKilit/KAPIKILITODALAR Tablosu Olusturuldu"), QStringLiteral("HOTEL/KaleKilit/Kilit Tipi"),
          QStringLiteral("HOTEL/KapiKart/Klima Kart Aktif"), QStringLiteral("HOTEL/KapiKart/Master Kart Aktif"),
          QStringLiteral("HOTEL/PC1-KaleKilit/Encoder Port"), QStringLiteral("HOTEL/PC2-KaleKilit/Encoder Port"),
          QStringLiteral("HOTEL/Sistem/Manuel Kart Sifresi")}},
        {"Bilgisayar Parametreleri", computerFilter(), {QStringLiteral("HOTEL/PC1-KaleKilit/Encoder Port")}},
    };
    for (const Case &c : cases) {
        QStringList rows;
        int gridRows = -1;
        open(c.filter, [&](TFConfig *f) {
            rows = listedRows(f);
            gridRows = f->DBG->displayRowCount();
        });
        EXPECT_EQ(rows, c.rows) << c.menu;
        EXPECT_EQ(gridRows, c.rows.size()) << c.menu;
    }
}

TEST_P(ConfigTest, PasswordValuesAreShownMasked)
{
    ExecSql(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ('HOTEL','MailServer','Mail Server Password','Gizli1')"),
            &sdm().DB);
    const QString filter = QStringLiteral("KEYNAME IN ('Manuel Kart Sifresi','Mail Server Password','Kilit Tipi') AND PROGNAME='HOTEL'");
    QMap<QString, QString> shown;
    open(filter, [&](TFConfig *f) {
        QAbstractItemModel *m = f->dsDBG;
        const int key = f->tDBG->fieldByName(QStringLiteral("KEYNAME")).index();
        const int value = f->tDBG->fieldByName(QStringLiteral("VALUESTR")).index();
        for (int r = 0; r < m->rowCount(); ++r)
            shown[m->index(r, key).data().toString()] = m->index(r, value).data().toString();
        f->tDBG->locate(QStringLiteral("KEYNAME"), QStringLiteral("Mail Server Password"));
        EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("VALUESTR")).asString(), QStringLiteral("Gizli1"));
    });
    EXPECT_EQ(shown.value(QStringLiteral("Mail Server Password")), QStringLiteral("********"));
    EXPECT_EQ(shown.value(QStringLiteral("Manuel Kart Sifresi")), QStringLiteral("********"));
    EXPECT_EQ(shown.value(QStringLiteral("Kilit Tipi")), QStringLiteral("1"));
    EXPECT_TRUE(IsSecretParamKey(QStringLiteral("İnternete Yükleme Şifreniz")));
    EXPECT_TRUE(IsSecretParamKey(QStringLiteral("password II")));
    EXPECT_FALSE(IsSecretParamKey(QStringLiteral("username II")));
}

TEST_P(ConfigTest, AValueEditedHereIsReadAtItsNextReadWithTheCacheOn)
{
    ParamCacheOn = true;
    enum class Ending { SaveThenClose, CloseLeavingTheEdit, CloseRefusedThenCancel };
    struct Case {
        const char *what;
        Ending ending;
        QString typed, expected;
    } cases[] = {
        {"saved on the record page, then closed", Ending::SaveThenClose, QStringLiteral("COM7"), QStringLiteral("COM7")},
        {"closed while editing, leaving without saving confirmed", Ending::CloseLeavingTheEdit, QStringLiteral("COM8"), QStringLiteral("COM7")},
        {"closed while editing, leaving refused, then cancelled", Ending::CloseRefusedThenCancel, QStringLiteral("COM9"), QStringLiteral("COM7")},
    };
    for (const Case &c : cases) {
        // The value before the editor opens is in the cache.
        const QString before = GetComputerParam(QStringLiteral("KaleKilit"), QStringLiteral("Encoder Port"), QStringLiteral("COM1"));
        QString found;
        FindCachedParam(ComputerSection(QStringLiteral("KaleKilit")), QStringLiteral("Encoder Port"), found);
        EXPECT_EQ(found, before) << c.what;

        open(computerFilter(), [&](TFConfig *f) {
            ASSERT_TRUE(f->tDBG->locate(QStringLiteral("KEYNAME"), QStringLiteral("Encoder Port")));
            QLineEdit *value = f->RecordEditor(QStringLiteral("VALUESTR"));
            ASSERT_NE(value, nullptr);
            f->AYenileExecute();
            ASSERT_EQ(f->currentPage(), 1) << c.what;
            EXPECT_EQ(value->text(), before) << c.what;
            EXPECT_TRUE(f->RecordEditor(QStringLiteral("CONFIGID"))->isReadOnly());
            type(value, c.typed);
            EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("VALUESTR")).asString(), c.typed) << c.what;
            switch (c.ending) {
            case Ending::SaveThenClose:
                f->AKaydetExecute();
                EXPECT_EQ(f->currentPage(), 0);
                f->KapatExecute();
                break;
            case Ending::CloseLeavingTheEdit:
                // "Kaydetmeden kapatıyorsunuz. Emin misiniz?": yes drops the edit and closes.
                script_.answer(tov::ui::Answer::Yes);
                f->close();
                EXPECT_FALSE(f->isVisible()) << c.what;
                break;
            case Ending::CloseRefusedThenCancel:
                // No keeps the form open with the edit; "Kapat" on the record page drops it
                // after its own question.
                script_.answer(tov::ui::Answer::No);
                f->close();
                EXPECT_TRUE(f->isVisible()) << c.what;
                EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("VALUESTR")).asString(), c.typed) << c.what;
                script_.answer(tov::ui::Answer::Yes);
                f->KapatExecute();
                break;
            }
        });
        EXPECT_EQ(SqlLookup(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='PC1-KaleKilit' AND KEYNAME='Encoder Port'")),
                  c.expected)
            << c.what;
        EXPECT_EQ(GetComputerParam(QStringLiteral("KaleKilit"), QStringLiteral("Encoder Port"), QStringLiteral("COM1")), c.expected)
            << c.what;
    }
}

TEST_P(ConfigTest, TheLabelNamesTheDatabaseOfTheList)
{
    const QString expected = GetParam() == tov::db::Engine::PostgreSQL
                                 ? tov::db::ConnectionString::parse(scratch_->connectionString()).database()
                                 : QStringLiteral("TOVARIN.db");
    QString shown;
    open(stationFilter(), [&](TFConfig *f) { shown = f->LDB->text(); });
    EXPECT_EQ(shown, expected);
}

// The editor as the station's "Çalışma Parametreleri" menu shows it, for a look by eye
// (<build>/screenshots/ConfigStation.png).
TEST_P(ConfigTest, ScreenshotOfTheStationsParameters)
{
    QImage image;
    open(stationFilter(), [&](TFConfig *f) {
        f->resize(935, 420);
        QCoreApplication::processEvents();
        image = f->grab().toImage();
    });
    ASSERT_FALSE(image.isNull());
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
    QDir().mkpath(folder);
    if (GetParam() == tov::db::Engine::SQLite) {
        EXPECT_TRUE(image.save(folder + QStringLiteral("/ConfigStation.png"), "PNG"));
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
}

TOV_ENGINE_TEST_SUITE(ConfigTest);

} // namespace
