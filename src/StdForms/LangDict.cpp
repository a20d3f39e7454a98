#include "StdForms/LangDict.h"

#include "StdForms/FormTexts.h"
#include "StdForms/Screens.h"
#include "StdForms/WaitWindow.h"
#include "core/Dictionary.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/MachineTranslation.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SchemaUpkeep.h"
#include "core/Screens.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/db/RowsetXml.h"
#include "platform/text/TurkishCase.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QLayout>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

namespace tov::stdforms {

using namespace tov::core;

namespace {

constexpr StdListColumn listColumns[] = {
    {"ID", "ID", 50},           {"APPNAME", "App", 80},     {"TYPE", "Type", 40},        {"TR", "Turkish", 220}, {"EN", "English", 220},
    {"NOTE", "Notes", 120},     {"DE", "German", 160},      {"NL", "Dutch", 160},        {"FR", "French", 160},  {"RU", "Russian", 160},
    {"IT", "Italian", 160},     {"AR", "Arabic", 160},      {"FA", "Persian", 160},
};

QPointer<QWidget> &rememberedForm()
{
    static QPointer<QWidget> f;
    return f;
}

// After each row the central list is closed (a row it could not post is dropped) and so is the
// please-wait form.
struct ServerRow {
    TDDSet *server;
    ~ServerRow()
    {
        if (server->isActive() && server->state() != tov::db::DataSetState::Browse)
            server->cancel();
        server->close();
        screens().closePleaseWait();
    }
};

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

bool turkishSession() { return LanguageCode.isEmpty() || LanguageCode.compare(u"TR", Qt::CaseInsensitive) == 0; }

QString textOf(tov::db::DataSet &ds, const QString &field)
{
    tov::db::Field *f = ds.findField(field);
    return f ? f->asString() : QString();
}

// The unqualified class name of an object ("TFConfig").
QString classNameOf(const QObject *o)
{
    const QString name = QString::fromLatin1(o->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace

const QStringList &TFLangDict::ServerLanguages()
{
    static const QStringList languages = {QStringLiteral("EN"), QStringLiteral("FR"), QStringLiteral("DE"),
                                          QStringLiteral("RU"), QStringLiteral("AR"), QStringLiteral("IT")};
    return languages;
}

TFLangDict::TFLangDict(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FLangDict"));
    setWindowTitle(QStringLiteral("Langauge Dictionary"));
    tDBG->eTableName = QStringLiteral("LANGDICT");
    AddListColumns(listColumns);

    tServer = new TDDSet(this);
    tServer->setObjectName(QStringLiteral("tServer"));
    tServer->eTableName = QStringLiteral("LANGDICT");
    tServer->eColumns = QStringLiteral("ID,APPNAME,TYPE,TR,EN,NOTE,DE,NL,FR,RU,IT,AR");
    tServer->setCommandTimeout(300);
    tServer->setFetchBatchSize(0); // the whole answer at once, as a static cursor reads it

    StdMenu = new QMenuBar(this);
    StdMenu->setObjectName(QStringLiteral("StdMenu"));
    layout()->setMenuBar(StdMenu);
    auto item = [this](QWidget *menu, const char *name, const char *caption, void (TFLangDict::*handler)()) {
        auto *a = new QAction(QString::fromUtf8(caption), menu);
        a->setObjectName(QString::fromLatin1(name));
        menu->addAction(a);
        tov::ui::connectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    FormdakiKelimeleriEkle1 = item(StdMenu, "FormdakiKelimeleriEkle1", "Formdaki Kelimeleri Ekle", &TFLangDict::FormdakiKelimeleriEkle1Click);
    SunucudanBul1 = item(StdMenu, "SunucudanBul1", "Sunucudan Çevir", &TFLangDict::SunucudanBul1Click);
    Dier1 = StdMenu->addMenu(QStringLiteral("Diğer"));
    Dier1->setObjectName(QStringLiteral("Dier1"));
    AnaFormdakiKelimeleriEkle1 =
        item(Dier1, "AnaFormdakiKelimeleriEkle1", "Ana Formdaki Kelimeleri Ekle", &TFLangDict::AnaFormdakiKelimeleriEkle1Click);
    DataModldekiKelimeleriEkle1 =
        item(Dier1, "DataModldekiKelimeleriEkle1", "Data Modüldeki Kelimeleri Ekle", &TFLangDict::DataModldekiKelimeleriEkle1Click);
    Dier1->addSeparator();
    XMLOlarakSakla1 = item(Dier1, "XMLOlarakSakla1", "XML Olarak Sakla", &TFLangDict::XMLOlarakSakla1Click);
    XMLdenGncelle1 = item(Dier1, "XMLdenGncelle1", "XML den Güncelle", &TFLangDict::XMLdenGncelle1Click);
    FixDictonary1 = item(Dier1, "FixDictonary1", "Fix Dictonary ", &TFLangDict::FixDictonary1Click);
    SeiliOlanlarGoogledanevir1 =
        item(Dier1, "SeiliOlanlarGoogledanevir1", "Seçili Olanları Google'dan Çevir", &TFLangDict::SeiliOlanlarGoogledanevir1Click);
    Seillikelimelerisunucudagncelle1 = item(Dier1, "Seillikelimelerisunucudagncelle1", "Seçilli kelimeleri sunucuda güncelle",
                                            &TFLangDict::Seillikelimelerisunucudagncelle1Click);
}

void TFLangDict::FormCreate()
{
    TFStdDev::FormCreate();
    // The dictionary lives in the setup database; the form's own settings stay in the main one.
    if (FSDM) {
        tDBG->setConnection(&FSDM->DBSetup);
        tServer->setConnection(&FSDM->dbTOVARIN);
    }
}

void TFLangDict::forEachSelected(const std::function<void()> &step)
{
    if (!tDBG->isActive() || tDBG->isEmpty())
        return;
    QList<int> rows = DBG->selectedRows();
    if (rows.isEmpty())
        rows << tDBG->recNo() - 1;
    for (int row : rows) {
        tDBG->setRecNo(row + 1);
        step();
    }
}

void TFLangDict::addWords(const std::function<void()> &collect)
{
    if (turkishSession())
        fail(QStringLiteral("Türkçe olduğu için çevrilmez."));
    struct After {
        TFLangDict *form;
        ~After()
        {
            form->DBG->setFocus();
            try {
                form->tDBG->CloseOpen();
            } catch (...) {
            }
            screens().closePleaseWait();
        }
    } after{this};
    collect();
}

void TFLangDict::FormdakiKelimeleriEkle1Click()
{
    addWords([] {
        if (QWidget *form = RememberedDictionaryForm())
            CollectFormWords(form);
    });
}

void TFLangDict::DataModldekiKelimeleriEkle1Click()
{
    // The second data module of this program is an empty object; the shared one is walked.
    addWords([] { CollectFormWords(FSDM); });
}

void TFLangDict::AnaFormdakiKelimeleriEkle1Click()
{
    addWords([] {
        QWidget *main = nullptr;
        for (const char *name : {"FMain", "FMainS", "FZQVMain"}) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QString::fromLatin1(name)) {
                    main = w;
                    break;
                }
            if (main)
                break;
        }
        if (!main)
            main = MainForm();
        if (main)
            TranslateForm(main);
    });
}

bool TFLangDict::findOnServer()
{
    tServer->close();
    tServer->eFilter = QStringLiteral("TR=") + SqlQuote(textOf(*tDBG, QStringLiteral("TR")));
    tServer->CloseOpen();
    return tServer->isActive() && !tServer->isEmpty();
}

void TFLangDict::SunucudanBul1Click()
{
    forEachSelected([this] {
        const ServerRow done{tServer};
        screens().showPleaseWait(textOf(*tDBG, QStringLiteral("TR")) + QStringLiteral(" is translating..."));
        if (!findOnServer())
            return;
        tDBG->edit();
        for (const QString &lang : ServerLanguages()) {
            tov::db::Field *local = tDBG->findField(lang);
            const QString remote = textOf(*tServer, lang);
            if (local && local->asString().isEmpty() && !remote.isEmpty())
                local->setValue(remote);
        }
        tDBG->post();
    });
}

void TFLangDict::Seillikelimelerisunucudagncelle1Click()
{
    if (!AskSecurityCode())
        return;
    forEachSelected([this] {
        const ServerRow done{tServer};
        screens().showPleaseWait(textOf(*tDBG, QStringLiteral("TR")) + QStringLiteral(" is updated..."));
        if (findOnServer())
            tServer->edit();
        else
            tServer->append();
        tServer->fieldByName(QStringLiteral("TR")).setValue(textOf(*tDBG, QStringLiteral("TR")));
        for (const QString &lang : ServerLanguages()) {
            tov::db::Field *remote = tServer->findField(lang);
            const QString local = textOf(*tDBG, lang);
            if (remote && remote->asString().isEmpty() && !local.isEmpty())
                remote->setValue(local);
        }
        tServer->post();
    });
}

void TFLangDict::SeiliOlanlarGoogledanevir1Click()
{
    if (turkishSession())
        fail(QStringLiteral("Login olurken lütfen yabancı bir dil seçiniz"));
    const QString column = LanguageCode.toUpper();
    if (!IsDictionaryLanguageCode(column) || !tDBG->findField(column))
        fail(QStringLiteral("Sözlükte bu dilin sütunu yok: ") + column);
    if (TranslationServiceAddress().isEmpty() || TranslationServiceKey().isEmpty())
        fail(QStringLiteral("Makine çeviri servisi tanımlı değil: CONFIG \"%1\" bölümünde \"%2\" ve \"%3\" girilmeli.")
                 .arg(QString::fromLatin1(TranslationSection), QString::fromLatin1(TranslationAddressKey),
                      QString::fromLatin1(TranslationApiKeyKey)));
    // A service that does not answer would hold every further row for its time-out: the run
    // stops at the first such row, with what was translated before it kept.
    bool unreachable = false;
    forEachSelected([&] {
        if (unreachable || !textOf(*tDBG, column).isEmpty())
            return;
        const QString translated = TranslateText(QStringLiteral("TR"), LanguageCode, textOf(*tDBG, QStringLiteral("TR")), &unreachable);
        if (translated.isEmpty())
            return;
        tDBG->edit();
        tDBG->fieldByName(column).setValue(translated);
        tDBG->post();
    });
    if (unreachable)
        fail(QStringLiteral("Makine çeviri servisi yanıt vermedi (%1); kalan satırlar çevrilmedi.").arg(TranslationServiceAddress()));
}

void TFLangDict::XMLOlarakSakla1Click()
{
    QString fileName;
    AskSaveFileName(QStringLiteral("XML Data (*.xml)|*.xml"), QStringLiteral("XML Dosyası Oluştur"), fileName);
    if (fileName.isEmpty())
        return;
    tov::db::writeRowsetXml(*tDBG, fileName);
}

void TFLangDict::XMLdenGncelle1Click()
{
    QString fileName;
    AskOpenFileName(QStringLiteral("XML Data (*.xml)|*.xml"), QStringLiteral("XML Dosyası Aç"), fileName);
    if (fileName.isEmpty())
        return;
    const tov::db::XmlRowset file = tov::db::readRowsetXml(fileName);
    const int trColumn = file.indexOf(QStringLiteral("TR")), appColumn = file.indexOf(QStringLiteral("APPNAME"));
    if (trColumn < 0)
        fail(fileName + QStringLiteral(": dosyada TR sütunu yok."));
    ShowBusyCursor();
    TFLoadingForm::ShowWait(Translate(QStringLiteral("Dil dosyası aktarımı başlıyor")), true);
    const QString savedFilter = tDBG->eFilter;
    tDBG->disableControls();
    struct Restore {
        TFLangDict *form;
        QString filter;
        ~Restore()
        {
            TDDSet *list = form->tDBG;
            if (list->isActive() && list->state() != tov::db::DataSetState::Browse)
                list->cancel();
            list->eFilter = filter;
            try {
                list->CloseOpen();
            } catch (...) {
            }
            list->enableControls();
            RestoreCursor();
        }
    } restore{this, savedFilter};
    const QString count = QString::number(file.rows.size());
    for (int i = 0; i < file.rows.size(); ++i) {
        const QVector<QVariant> &row = file.rows[i];
        TFLoadingForm::ShowWait(TranslateFormat(QStringLiteral("Dil dosyası aktarılıyor...(%1 / %2)"), {count, QString::number(i + 1)}));
        const QString tr = row[trColumn].toString();
        if (tr.isEmpty())
            continue; // a row without its Turkish text has nothing to be matched by
        const QString app = appColumn >= 0 ? row[appColumn].toString() : QString();
        // Rows without an application (messages) match the local rows without one.
        tDBG->eFilter = QStringLiteral("TR = ") + SqlQuote(tr) + QStringLiteral(" AND ") +
                        (app.isEmpty() ? QStringLiteral("(APPNAME IS NULL OR APPNAME = '')") : QStringLiteral("APPNAME = ") + SqlQuote(app));
        tDBG->CloseOpen();
        if (!tDBG->isEmpty())
            tDBG->edit();
        else
            tDBG->append();
        for (int c = 0; c < file.columns.size(); ++c) {
            if (file.columns[c].compare(u"ID", Qt::CaseInsensitive) == 0)
                continue;
            const QString value = row[c].toString();
            if (value.isEmpty())
                continue;
            if (tov::db::Field *f = tDBG->findField(file.columns[c]))
                f->setValue(value);
        }
        tDBG->post();
    }
}

void TFLangDict::FixDictonary1Click()
{
    EnsureFunction(QStringLiteral("1"), QStringLiteral("ENGCAPITAL"),
                   QStringLiteral(" (@VERI NVARCHAR(1000) ) RETURNS NVARCHAR(1000) AS BEGIN \r\n"
                                  " SET @VERI = REPLACE(@VERI, N'Ç', 'C') SET @VERI = REPLACE(@VERI, N'ç', 'C') \r\n"
                                  " SET @VERI = REPLACE(@VERI, N'Ş', 'S') SET @VERI = REPLACE(@VERI, N'ş', 'S') \r\n"
                                  " SET @VERI = REPLACE(@VERI, N'Ğ', 'G') SET @VERI = REPLACE(@VERI, N'ğ', 'G') \r\n"
                                  " SET @VERI = REPLACE(@VERI, N'Ö', 'O') SET @VERI = REPLACE(@VERI, N'ö', 'O') \r\n"
                                  " SET @VERI = REPLACE(@VERI, N'Ü', 'U') SET @VERI = REPLACE(@VERI, N'ü', 'U') \r\n"
                                  " SET @VERI = REPLACE(@VERI, N'İ', 'I') SET @VERI = REPLACE(@VERI, N'ı', 'I') \r\n"
                                  " SET @VERI = REPLACE(@VERI, N'i', 'I') SET @VERI = REPLACE(@VERI, N'&', '') \r\n"
                                  " RETURN UPPER(@VERI) END "),
                   false, false, &FSDM->DBSetup);
    // The rows are grouped here, on every engine alike: one row per application, key form of
    // the Turkish text and kind, each language and the note the greatest of the group (as the
    // database's case-insensitive Turkish collation orders them), an empty text when none has one.
    static const QStringList valueColumns = {QStringLiteral("EN"), QStringLiteral("DE"), QStringLiteral("NL"), QStringLiteral("FR"),
                                             QStringLiteral("RU"), QStringLiteral("IT"), QStringLiteral("AR"), QStringLiteral("FA"),
                                             QStringLiteral("NOTE")};
    tov::db::Connection &setup = FSDM->DBSetup;
    struct Group {
        QVariant app, type;
        QString tr;
        QStringList values;
    };
    QMap<QString, Group> groups;
    {
        tov::db::Query q = setup.query(QStringLiteral("SELECT APPNAME,TYPE,TR,") + valueColumns.join(u',') + QStringLiteral(" FROM LANGDICT"));
        while (q.next()) {
            const QString key = AsciiUpper(q.value(2).toString());
            const QString id = q.value(0).toString() + u'\x1f' + key + u'\x1f' + q.value(1).toString() + u'\x1f' +
                               QString::number(int(q.isNull(0))) + QString::number(int(q.isNull(1)));
            Group &g = groups[id];
            if (g.values.isEmpty()) {
                g.app = q.value(0);
                g.type = q.value(1);
                g.tr = key;
                for (int i = 0; i < valueColumns.size(); ++i)
                    g.values << QString();
            }
            for (int i = 0; i < valueColumns.size(); ++i) {
                const QString v = q.value(3 + i).toString();
                if (!v.isEmpty() && tov::text::turkishCompare(v, g.values[i]) > 0)
                    g.values[i] = v;
            }
        }
    }
    setup.begin();
    try {
        setup.exec(QStringLiteral("DELETE FROM LANGDICT"));
        const QString insert = QStringLiteral("INSERT INTO LANGDICT (APPNAME,TYPE,TR,") + valueColumns.join(u',') + QStringLiteral(") VALUES (?,?,?") +
                               QStringLiteral(",?").repeated(valueColumns.size()) + u')';
        for (const Group &g : groups) {
            QVariantList values{g.app, g.type, g.tr};
            for (const QString &v : g.values)
                values << v;
            setup.exec(insert, values);
        }
        setup.commit();
    } catch (...) {
        setup.rollback();
        throw;
    }
    tDBG->CloseOpen();
    ShowInfo(QStringLiteral("Dictonary is fixed !"));
}

void OpenLanguageDictionary(QWidget *form)
{
    if (!SqlServerMode)
        return;
    rememberedForm() = form;
    const auto cls = FindFormClass(QStringLiteral("TFLangDict"));
    if (!cls)
        return;
    QWidget *editor = nullptr;
    OpenForm(*cls, editor, 0, QString(), false, 0);
}

QWidget *RememberedDictionaryForm() { return rememberedForm(); }

void CollectFormWords(QObject *component)
{
    if (!component)
        return;
    if (LanguageCode.isEmpty() || LanguageCode == u"TR")
        fail(QStringLiteral("Lütfen Önce Bir Dil Seçiniz."));
    auto *widget = qobject_cast<QWidget *>(component);
    // Data modules hold no texts of their own here.
    if (!widget)
        return;
    screens().showPleaseWait(component->objectName() + QStringLiteral(" is translated now..."));
    const auto cls = FindFormClass(classNameOf(component));
    struct Copy {
        QWidget *form;
        ~Copy() { FreeForm(form); }
    } copy{cls ? cls->create() : nullptr};
    QWidget *walked = copy.form ? copy.form : widget;
    VisitFormTexts(walked, [&](FormText &t) {
        const QString text = copy.form ? t.text : OriginalOfTranslation(t.text);
        if (!text.trimmed().isEmpty())
            AddDictionaryText(text, UiText, QString());
    });
}

void InstallLanguageDictionary()
{
    RegisterFormClass(formClass<TFLangDict>(QStringLiteral("TFLangDict")));
    SetLanguageDictionaryHandler([](QWidget *form) { OpenLanguageDictionary(form); });
}

} // namespace tov::stdforms
