#include "StdForms/StdDev.h"

#include "StdForms/StdDevSql.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/RecordLog.h"
#include "core/Rights.h"
#include "core/SDM.h"
#include "core/SchemaUpkeep.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/db/Dialect.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace tov::stdforms {

using namespace tov::core;
using tov::db::DataSetState;
using tov::db::FieldType;

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

int metaTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::BigInt: return QMetaType::LongLong;
    case FieldType::Boolean: return QMetaType::Bool;
    case FieldType::Float:
    case FieldType::Decimal: return QMetaType::Double;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Time: return QMetaType::QTime;
    default: return QMetaType::QString;
    }
}

bool isIntegerType(FieldType t) { return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::BigInt; }

QString rowText(tov::db::DataSet &ds, const char *name)
{
    tov::db::Field *f = ds.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

int rowInt(tov::db::DataSet &ds, const char *name, int fallback = 0)
{
    tov::db::Field *f = ds.findField(QString::fromLatin1(name));
    return f && !f->isNull() ? f->asInteger() : fallback;
}

} // namespace

QVariant StdDevModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == tov::grid::FieldNameRole || role == tov::grid::FieldTypeRole)) {
        tov::db::DataSet *ds = dataSet();
        if (!ds || section < 0 || section >= ds->fieldCount())
            return {};
        const tov::db::Field &f = ds->field(section);
        return role == tov::grid::FieldNameRole ? QVariant(f.fieldName()) : QVariant(metaTypeOf(f.dataType()));
    }
    return tov::db::DataSetModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------------ construction

QAction *TFStdDev::makeAction(const char *name, const QString &caption)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    addAction(a);
    return a;
}

TFStdDev::TFStdDev(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdDev"));
    setWindowTitle(QStringLiteral("FStdDev"));
    resize(935, 657);
    QFont f(QStringLiteral("Arial"));
    setFont(f);

    AFilitre = makeAction("AFilitre", QStringLiteral("&Filitrele"));
    ASec = makeAction("ASec", QStringLiteral("Se&ç"));
    AEkle = makeAction("AEkle", QStringLiteral("&Ekle "));
    AYenile = makeAction("AYenile", QStringLiteral("&Yenile"));
    AGor = makeAction("AGor", QStringLiteral("&Göster"));
    ASil = makeAction("ASil", QStringLiteral("&Sil"));
    ACogalt = makeAction("ACogalt", QStringLiteral("K&opyala"));
    ADetay = makeAction("ADetay", QStringLiteral("&Detaylar"));
    AKaydet = makeAction("AKaydet", QStringLiteral("&Kaydet"));
    ADgeri = makeAction("ADgeri", QStringLiteral("Geri"));
    ADYenile = makeAction("ADYenile", QStringLiteral("Yenile"));
    AOnceki = makeAction("AOnceki", QStringLiteral("Önceki"));
    ASonraki = makeAction("ASonraki", QStringLiteral("Sonraki"));
    AIlkKayit = makeAction("AIlkKayit", QStringLiteral("Ilk Kayit"));
    ASonKayit = makeAction("ASonKayit", QStringLiteral("Son Kayit"));
    AYazdir = makeAction("AYazdir", QStringLiteral("Ya&zdır"));
    AListele = makeAction("AListele", QStringLiteral("&Gönder"));
    Kapat = makeAction("Kapat", QStringLiteral("Kapa&t"));

    using tov::ui::connectGuarded;
    const std::pair<QAction *, void (TFStdDev::*)()> handlers[] = {
        {AFilitre, &TFStdDev::AFilitreExecute}, {ASec, &TFStdDev::ASecExecute},       {AEkle, &TFStdDev::AEkleExecute},
        {AYenile, &TFStdDev::AYenileExecute},   {AGor, &TFStdDev::AGorExecute},       {ASil, &TFStdDev::ASilExecute},
        {ACogalt, &TFStdDev::ACogaltExecute},   {ADetay, &TFStdDev::ADetayExecute},   {AKaydet, &TFStdDev::AKaydetExecute},
        {ADgeri, &TFStdDev::ADgeriExecute},     {ADYenile, &TFStdDev::ADYenileExecute}, {AOnceki, &TFStdDev::AOncekiExecute},
        {ASonraki, &TFStdDev::ASonrakiExecute}, {AIlkKayit, &TFStdDev::AIlkKayitExecute}, {ASonKayit, &TFStdDev::ASonKayitExecute},
        {Kapat, &TFStdDev::KapatExecute},
    };
    for (const auto &[action, handler] : handlers)
        connectGuarded(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *captionBar = new QHBoxLayout;
    mnuFormCaption = new QLabel(QStringLiteral("Form Name"), this);
    mnuFormCaption->setObjectName(QStringLiteral("mnuFormCaption"));
    BESubeler = new QLineEdit(this);
    BESubeler->setObjectName(QStringLiteral("BESubeler"));
    BESubeler->setFixedWidth(220);
    BESubeler->setVisible(false);
    captionBar->addWidget(mnuFormCaption, 1);
    captionBar->addWidget(BESubeler);
    outer->addLayout(captionBar);

    BMBarSmlStd = new QToolBar(QStringLiteral("Standart (Küçük)"), this);
    BMBarSmlStd->setObjectName(QStringLiteral("BMBarSmlStd"));
    for (QAction *a : {AEkle, AYenile, AGor, ASil, ASec, ACogalt, ADetay, AYazdir, AListele, AKaydet, Kapat})
        BMBarSmlStd->addAction(a);
    outer->addWidget(BMBarSmlStd);

    PStdT = new QWidget(this);
    PStdT->setObjectName(QStringLiteral("PStdT"));
    auto *dateBar = new QHBoxLayout(PStdT);
    dateBar->setContentsMargins(4, 0, 4, 0);
    SDTP1 = new QDateEdit(PStdT);
    SDTP1->setObjectName(QStringLiteral("SDTP1"));
    SDTP2 = new QDateEdit(PStdT);
    SDTP2->setObjectName(QStringLiteral("SDTP2"));
    for (QDateEdit *d : {SDTP1, SDTP2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    SDTP2->setToolTip(QStringLiteral("Son Tarih"));
    dateBar->addWidget(SDTP1);
    dateBar->addWidget(new QLabel(QStringLiteral("-"), PStdT));
    dateBar->addWidget(SDTP2);
    auto *periods = new QToolBar(PStdT);
    for (const char *p : {"Bugün", "Bu Hafta", "Bu Ay", "Geçen Ay", "Bu Yıl"}) {
        const QString name = QString::fromUtf8(p);
        connectGuarded(periods->addAction(name), &QAction::triggered, this, [this, name] { mnuDatePeriodsClick(name); });
    }
    periods->addAction(AFilitre);
    dateBar->addWidget(periods);
    dateBar->addStretch();
    PStdT->setVisible(false);
    outer->addWidget(PStdT);
    connectGuarded(SDTP1, &QDateEdit::dateChanged, this, [this] { SDTP1Change(); });

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    PC->setTabPosition(QTabWidget::South);
    PC->tabBar()->hide();
    TSG = new QWidget;
    TSG->setObjectName(QStringLiteral("TSG"));
    TSR = new QWidget;
    TSR->setObjectName(QStringLiteral("TSR"));
    TSD = new QWidget;
    TSD->setObjectName(QStringLiteral("TSD"));
    PC->addTab(TSG, QStringLiteral("Liste"));
    PC->addTab(TSR, QStringLiteral("Kayit"));
    PC->addTab(TSD, QStringLiteral("Detay"));
    outer->addWidget(PC, 1);

    tDBG = new TDDSet(this);
    tDBG->setObjectName(QStringLiteral("tDBG"));
    // The list keeps the connection's statement timeout: a timeout of its own would make the
    // dataset read every row before the first screen.
    dsDBG = new StdDevModel(tDBG, this);
    dsDBG->setObjectName(QStringLiteral("dsDBG"));
    TDBD = new TDDSet(this);
    TDBD->setObjectName(QStringLiteral("TDBD"));
    dsDBD = new StdDevModel(nullptr, this);
    dsDBD->setObjectName(QStringLiteral("dsDBD"));

    auto *listLayout = new QVBoxLayout(TSG);
    listLayout->setContentsMargins(0, 0, 0, 0);
    DBG = new tov::grid::GridView(TSG);
    DBG->setObjectName(QStringLiteral("DBG"));
    DBG->setServerMode(true);
    DBG->setFilterRowVisible(true);
    DBG->setFilterRowHint(QStringLiteral("Filtrelemek için burayi kullaniniz"));
    DBG->setEmptyText(QStringLiteral("<Listelenecek Kayit Yok>"));
    DBG->setMultiSelect(true);
    DBG->setGroupFootersVisible(true);
    DBG->setBandHeadersVisible(false);
    DBG->setModel(dsDBG);
    listLayout->addWidget(DBG, 1);
    TabG = new QTabBar(TSG);
    TabG->setObjectName(QStringLiteral("TabG"));
    TabG->setShape(QTabBar::RoundedSouth);
    TabG->setVisible(false);
    listLayout->addWidget(TabG);

    auto *detailLayout = new QVBoxLayout(TSD);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    DBD = new tov::grid::GridView(TSD);
    DBD->setObjectName(QStringLiteral("DBD"));
    DBD->setEmptyText(QStringLiteral("Kayıt Yok"));
    detailLayout->addWidget(DBD);

    auto *nav = new QToolBar(QStringLiteral("Gezgin"), this);
    nav->setObjectName(QStringLiteral("BMBarDBNav"));
    nav->addAction(AIlkKayit);
    nav->addAction(AOnceki);
    mnuRecInfo = new QLabel(QStringLiteral("0/0"), nav);
    mnuRecInfo->setObjectName(QStringLiteral("mnuRecInfo"));
    nav->addWidget(mnuRecInfo);
    nav->addAction(ASonraki);
    nav->addAction(ASonKayit);
    SBarPanel0 = new QLabel(nav);
    SBarPanel0->setObjectName(QStringLiteral("SBar"));
    nav->addWidget(SBarPanel0);
    outer->addWidget(nav);

    connectGuarded(DBG, &tov::grid::GridView::filterChanged, this, [this] { DBGDataControllerFilterBeforeChange(); });
    connectGuarded(DBG, &tov::grid::GridView::sortingChanged, this, [this] { DBGDataControllerSortingChanged(); });
    connectGuarded(DBG, &tov::grid::GridView::currentRowChanged, this, [this](int row) {
        if (tGrid && tGrid->isActive() && browsing() && row >= 0 && row + 1 != tGrid->recNo())
            tGrid->setRecNo(row + 1);
        RecordNoShow();
    });
    connectGuarded(DBG, &tov::grid::GridView::rowActivated, this, [this] { AYenileExecute(); });
    connectGuarded(TabG, &QTabBar::currentChanged, this, [this](int index) {
        if (TabG->isVisibleTo(this) && index >= 0)
            TabGChange(index);
    });

    // The enabled states follow rights and the dataset's state while the application is idle.
    idle_ = new QTimer(this);
    idle_->setInterval(200);
    connect(idle_, &QTimer::timeout, this, [this] { tov::ui::guarded([this] { UpdateActions(); }); });

    tov::db::DataSetEvents &ev = tDBG->events();
    ev.onPostError = [this](tov::db::DataSet &, const tov::db::DbError &e, tov::db::PostErrorAction &a) { postErrorHandler(e, a); };
    ev.afterScroll = [this](tov::db::DataSet &) { RecordNoShow(); };
    ev.afterCancel = [this](tov::db::DataSet &) { CancelBatch_DigerDetayTablolar(); };
    tGrid = tDBG;
}

TFStdDev::~TFStdDev()
{
    // Views go before the datasets they show.
    DBG->setModel(nullptr);
    if (DBD)
        DBD->setModel(nullptr);
}

// ------------------------------------------------------------------ creation and show

void TFStdDev::SettRec(TDDSet *value) { FtRec = value; }

void TFStdDev::FormCreate()
{
    showPage(0);
    if (objectName().toUpper() == u"FSTDDEV" && !EditorTableName.isEmpty())
        setObjectName(EditorTableName);
    SetTarihAralik();
    tGrid = tDBG;
    if (FSDM) {
        tDBG->setConnection(&FSDM->DB);
        TDBD->setConnection(&FSDM->DB);
    }
    if (dsDBD->dataSet())
        tDetay = qobject_cast<TDDSet *>(dsDBD->dataSet());
    const QString user = FSDM ? FSDM->User : QString();
    const QString tnm = tov::text::programFolder() + QStringLiteral("Tnm/");
    const QString name = objectName();
    if (GetParam(QStringLiteral("Formlar"), QStringLiteral("Kolon Dizaynlari Kullaniciya Gore Degissin"), QStringLiteral("1")) == u"1") {
        QDir().mkpath(tnm + user);
        TnmFile2 = tnm + user + u'/' + name + QStringLiteral("2.tnm");
        TnmFile = tnm + user + u'/' + name + QStringLiteral(".tnm");
    } else {
        TnmFile2 = tnm + name + QStringLiteral("2.tnm");
        TnmFile = tnm + name + QStringLiteral(".tnm");
    }
    TabFilitresi.clear();
    TarihFilitresi.clear();

    ReadFormValues();

    if (!DETAYTABLO.isEmpty()) {
        TDBD->close();
        TDBD->eTableName = DETAYTABLO;
        TDBD->setMasterSource(tDBG);
        TDBD->eFilter = DETAYKEY + QStringLiteral("=:") + MASTERKEY;
        dsDBD->setDataSet(TDBD);
        DBD->setModel(dsDBD);
        tDetay = TDBD;
    }

    if (!FilitrelemeAlani.isEmpty()) {
        QStringList captions;
        if (!TabSql.isEmpty()) {
            try {
                auto q = OpenSql(TabSql);
                int n = 1;
                for (q->first(); !q->eof(); q->next())
                    captions << u'&' + QString::number(n++) + u' ' + q->field(0).asString();
            } catch (const std::exception &e) {
                ShowInfo(QString::fromUtf8(e.what()));
            }
        } else if (!Tabs.isEmpty()) {
            captions = Tabs.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        }
        if (!captions.isEmpty()) {
            const QSignalBlocker block(TabG);
            while (TabG->count())
                TabG->removeTab(0);
            TabG->addTab(QStringLiteral("&0 HEPSI"));
            for (const QString &c : captions)
                TabG->addTab(c);
            TabG->setVisible(true);
        }
    }
    TFormML::FormCreate();
}

void TFStdDev::ReadFormValues()
{
    const QString name = objectName().toUpper();
    std::unique_ptr<tov::db::DataSet> q;
    try {
        q = OpenSql(QStringLiteral("SELECT * FROM FORMLAR WHERE FORMADI=") + SqlQuote(name));
        if (q->isEmpty()) {
            const QString caption = windowTitle();
            if (StdKayitFormCaption.isEmpty())
                StdKayitFormCaption = caption;
            if (StdDetayFormCaption.isEmpty())
                StdDetayFormCaption = caption;
            const QStringList values = {
                SqlQuote(name), QStringLiteral("1"), SqlQuote(caption), Maximized || isMaximized() ? QStringLiteral("2") : QStringLiteral("0"),
                ListRecordLimit.trimmed().toLongLong() > 0 ? QString::number(ListRecordLimit.trimmed().toLongLong()) : QStringLiteral("NULL"), SqlQuote(caption), SqlQuote(StdKayitFormCaption),
                SqlQuote(StdDetayFormCaption), QStringLiteral("0"), QStringLiteral("0"), SqlQuote(tGrid->eTableName),
                SqlQuote(tGrid->eFilter.left(150)), SqlQuote(tGrid->eColumns.left(100)), SqlQuote(tGrid->eOrder.left(15)),
                QString::number(width()), QString::number(height()), SqlQuote(TarihFilitrelemeAlani),
                QString::number(SDTP1Tag)};
            ExecSql(QStringLiteral("INSERT INTO FORMLAR (FORMADI, TASARIMAKTIF,CAPTION, WSTATE, MAXKAYIT, LBASLIK, KBASLIK, "
                                   "DBASLIK, LGIRIS, DGIRIS, ETABLENAME, EFILTER, ECOLUMNS, EORDER,WIDTH,HEIGHT,TARIHALANI,"
                                   "TARIHARALIGI )VALUES (") +
                    values.join(u',') + u')');
            q = OpenSql(QStringLiteral("SELECT  * FROM FORMLAR WHERE FORMADI=") + SqlQuote(name));
            if (q->isEmpty())
                return;
        }
    } catch (const tov::ui::SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        // The form keeps its built-in settings.
        try {
            ReportError(QString::fromUtf8(e.what()));
        } catch (const tov::ui::SilentAbort &) {
        }
        return;
    }
    tov::db::DataSet &r = *q;
    KayitSayfasiAktif = rowInt(r, "KAYITSAYFASIAKTIF") == 1;
    DETAYTABLO = rowText(r, "DETAYTABLO").trimmed();
    DETAYKEY = rowText(r, "DETAYKEY").trimmed();
    MASTERKEY = rowText(r, "MASTERKEY").trimmed();
    TasarimAktif = rowInt(r, "TASARIMAKTIF", 1) == 1;

    Maximized = rowInt(r, "WSTATE") == 2;
    FormWidth = rowInt(r, "WIDTH");
    FormHeight = rowInt(r, "HEIGHT");
    if (!Maximized && FormWidth > 100)
        resize(FormWidth, height());
    if (!Maximized && FormHeight > 100)
        resize(width(), FormHeight);

    const QString lbaslik = rowText(r, "LBASLIK"), kbaslik = rowText(r, "KBASLIK"), dbaslik = rowText(r, "DBASLIK");
    CTSG = Translate(lbaslik);
    CTSR = kbaslik != lbaslik ? Translate(kbaslik) : CTSG;
    CTSD = dbaslik != lbaslik ? Translate(dbaslik) : CTSG;

    // No limit (or a limit below one, which would show no rows at all) reads every row.
    const qint64 limit = r.findField(QStringLiteral("MAXKAYIT")) && !r.fieldByName(QStringLiteral("MAXKAYIT")).isNull()
                             ? r.fieldByName(QStringLiteral("MAXKAYIT")).asLargeInt()
                             : 0;
    FormMaxKayitSayisi = limit > 0 ? QString::number(limit) : QString();

    TarihFilitrelemeAlani = rowText(r, "TARIHALANI").trimmed();
    TarihFiltresiAktif = !TarihFilitrelemeAlani.isEmpty();
    SDTP1Tag = rowInt(r, "TARIHARALIGI");
    SetTarihAralik();
    PStdT->setVisible(TarihFiltresiAktif);

    FilitrelemeAlani = rowText(r, "TABALAN").trimmed();
    TabGenisligi = rowInt(r, "TABGENISLIK");
    TabSql = rowText(r, "TABSQL");
    Tabs = rowText(r, "TABS");

    ZorunluAlan = rowText(r, "ZORUNLUALAN");
    if (tGrid->isActive())
        for (int i = 0; i < tGrid->fieldCount(); ++i) {
            tov::db::Field &f = tGrid->field(i);
            f.setRequired(ZorunluAlan.contains(f.fieldName() + u',', Qt::CaseInsensitive));
        }

    const QString labels = rowText(r, "ETIKETLER");
    const QStringList pieces = labels.split(u';');
    for (int i = 0; i + 1 < pieces.size(); ++i) { // text after the last ';' is no piece
        const int eq = pieces[i].indexOf(u'=');
        if (eq <= 0)
            continue;
        if (QObject *c = findChild<QObject *>(pieces[i].left(eq).trimmed()))
            SetControlCaption(c, pieces[i].mid(eq + 1));
    }
}

void TFStdDev::SetTarihAralik()
{
    const DateRange r = InitialDateRange(SDTP1Tag, tov::ui::today());
    const QSignalBlocker b1(SDTP1), b2(SDTP2);
    SDTP1->setDate(r.from);
    SDTP2->setDate(r.to);
}

void TFStdDev::FormShow()
{
    if (Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (BESubeler->isVisibleTo(this))
        BESubeler->setText(UserBranchCodes);

    // Settings and rights are read before the list opens: a statement on the connection while
    // the list's result is still open would read every row of it first.
    const bool containsSearch = GetParam(QStringLiteral("Rezervasyon"), QStringLiteral("Misafir adi filtresinde otomatik iceren aramasi kullan"),
                                         QStringLiteral("1")) == u"1";
    Yetkilendirme(FSDM ? FSDM->UserG : QString(), RightsCaption(), findChild<QMenuBar *>(QStringLiteral("StdMenu")));
    if ((!tGrid->commandText().isEmpty() || !tGrid->eTableName.isEmpty()) && !tGrid->isActive()) {
        tGrid->setFiltered(false);
        tGrid->setFilterText(QString());
        if (!tGrid->eNotClrCT)
            tGrid->setCommandText(QString());
        auto structureQuestion = [this](const QString &message) {
            if (AskYesNoBox(Translate(QStringLiteral("Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?")) + u'\r' +
                            Translate(QStringLiteral("Hata Mesajı")) + QStringLiteral(" : ") + message + u' ' + tGrid->objectName()))
                AddMissingTableColumns(*tGrid);
        };
        try {
            Filitrele();
        } catch (const tov::ui::SilentAbort &) {
        } catch (const tov::db::DbError &e) {
            if (e.kind() == tov::db::ErrorKind::LostConnection && FSDM) {
                try {
                    FSDM->DB.close();
                    tGrid->open();
                } catch (const std::exception &again) {
                    structureQuestion(QString::fromUtf8(again.what()));
                }
            } else {
                structureQuestion(e.message());
            }
        } catch (const std::exception &e) {
            structureQuestion(QString::fromUtf8(e.what()));
        }
    }
    // A guest name is found wherever it stands in the name.
    if (containsSearch)
        for (const char *f : {"MADI1", "VNO"})
            if (DBG->column(QString::fromLatin1(f)))
                DBG->setColumnFilterRowMode(QString::fromLatin1(f), tov::grid::FilterRowMode::Contains);

    Secildi = false;
    if (DETAYTABLO.isEmpty() && !dsDBD->dataSet() && TSD) {
        PC->removeTab(PC->indexOf(TSD));
        delete TSD;
        TSD = nullptr;
        DBD = nullptr;
    }
    if (!KayitSayfasiAktif && TSR && TSR->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) {
        PC->removeTab(PC->indexOf(TSR));
        delete TSR;
        TSR = nullptr;
    }
    showPage(AP);
    if (AP == 0) {
        if (!CTSG.isEmpty())
            mnuFormCaption->setText(CTSG);
        DBG->setFocus();
    } else if (AP == 1 && !CTSR.isEmpty()) {
        mnuFormCaption->setText(CTSD_Olustur());
    } else if (AP == 2) {
        mnuFormCaption->setText(CTSD_Olustur());
        ADetayExecute();
    }
    UpdateActions();
    idle_->start();
    TFormML::FormShow();
    if (!mnuFormCaption->text().isEmpty() && mnuFormCaption->text() != u"Form Name")
        setWindowTitle(mnuFormCaption->text());
    RecordFormCaption(RightsCaption());
}

void TFStdDev::Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *SMenu)
{
    YetkiEkle = YetkiYenile = YetkiSil = YetkiSec = YetkiCogalt = YetkiYazdir = YetkiListele = YetkiDetay = true;
    if (FormRightsActive) {
        bool *rights[] = {&YetkiEkle, &YetkiYenile, &YetkiSil, &YetkiSec, &YetkiCogalt, &YetkiYazdir, &YetkiListele, &YetkiDetay};
        QAction *actions[] = {AEkle, AYenile, ASil, ASec, ACogalt, AYazdir, AListele, ADetay};
        for (int i = 0; i < 8; ++i) {
            bool allowed = false;
            try {
                allowed = HasFormRight(UG, FC, QChar(u'2' + i));
            } catch (...) {
                allowed = false; // a failed rights query denies
            }
            *rights[i] = allowed;
            actions[i]->setEnabled(allowed);
        }
        if (SMenu) {
            const QList<QAction *> items = SMenu->actions();
            for (int i = 0; i < items.size(); ++i) {
                bool allowed = false;
                try {
                    allowed = HasFormRight(UG, FC + QStringLiteral(" MENU"), i < 9 ? QChar(u'1' + i) : QChar(u'9'));
                } catch (...) {
                }
                items[i]->setEnabled(allowed);
            }
        }
    }
}

void TFStdDev::KapatExecute()
{
    const int page = currentPage();
    if (page == 1) {
        if (FtRec && FtRec->isActive() && FtRec->state() == DataSetState::Insert)
            FtRec->cancel();
        else
            BtnVazgecClick();
    } else if (page > 1) {
        ADgeriExecute();
    } else if (Modal) {
        done(mrCancel);
    } else if (GetParam(QStringLiteral("Sistem"), QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"), QStringLiteral("1")) == u"1") {
        hide();
    } else {
        close();
    }
}

void TFStdDev::FormClose(CloseAction &action)
{
    if (tGrid->isActive() && !browsing()) {
        if (AskConfirm(QStringLiteral("Yaptığınız değişiklik kaydedilecektir emin misiniz?"))) {
            try {
                tGrid->post();
            } catch (const tov::ui::SilentAbort &) {
                tGrid->cancel();
            } catch (const std::exception &e) {
                ShowInfo(QString::fromUtf8(e.what()) + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."));
                tGrid->cancel();
            }
        } else {
            tGrid->cancel();
        }
    }
    tGrid->close();
    SetStatusText(QString());
    if (TSD && tDetay) {
        try {
            if (tDetay->isActive() && tDetay->state() != DataSetState::Browse)
                tDetay->cancel();
            tDetay->close();
        } catch (const std::exception &e) {
            ShowInfo(QString::fromUtf8(e.what()) + QStringLiteral(" : Table Kapatılamıyor"));
        }
    }
    SecModu = false;
    idle_->stop();
    action = MdiMode ? CloseAction::Free : CloseAction::Hide;
}

bool TFStdDev::HasUnpostedChanges() const
{
    return tGrid && tGrid->isActive() && (tGrid->state() != DataSetState::Browse || tGrid->pendingCount() > 0);
}

// ------------------------------------------------------------------ list

void TFStdDev::Filitrele()
{
    tGrid = tDBG;
    if (AP == 0 && tGrid->isActive() && !browsing() && tGrid->isModified()) {
        try {
            tGrid->post();
        } catch (const tov::ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            fail(QStringLiteral("Kayıt yapılamadı : %1").arg(QString::fromUtf8(e.what())));
        }
    }
    if (TarihFiltresiAktif && PStdT->isVisibleTo(this) && SDTP1->isVisibleTo(this) && SDTP2->isVisibleTo(this) &&
        SDTP1->date().isValid() && SDTP2->date().isValid())
        TarihFilitresi = DateRangeCondition(TarihFilitrelemeAlani, SDTP1->date(), SDTP2->date());
    const QString U = JoinConditions({FGridFilter, TarihFilitresi, TabFilitresi});
    tGrid->eTop = U.trimmed().isEmpty() ? FormMaxKayitSayisi : QString();

    // Branch condition: the picker's choice, else the user's own branches.
    QString B;
    auto hasField = [](TDDSet *ds, const char *name) {
        if (ds->isActive())
            return ds->findField(QString::fromLatin1(name)) != nullptr;
        // Before the first opening the table's columns tell.
        if (ds->eTableName.isEmpty() || !ds->connection())
            return false;
        try {
            return ds->connection()->dialect().columnExists(ds->eTableName, QString::fromLatin1(name));
        } catch (...) {
            return false;
        }
    };
    const bool kskodu = hasField(tDBG, "KSKODU"), skodu = hasField(tDBG, "SKODU"),
               subeid = tGrid->eSubeZorunlu && hasField(tGrid, "SUBEID");
    const QString V = BESubeler->text().trimmed();
    if (BESubeler->isVisibleTo(this) && !V.isEmpty()) {
        if (kskodu)
            B = CommaListLikeFilter(V, QStringLiteral("KSKODU"));
        if (skodu)
            B = CommaListLikeFilter(V, QStringLiteral("SKODU"));
        if (subeid)
            B = BranchCodeFilter(V);
    }
    if (V.isEmpty() && !UserBranchCodes.isEmpty()) {
        QStringList parts;
        if (kskodu)
            parts << CommaListLikeFilter(UserBranchCodes, QStringLiteral("KSKODU"));
        if (skodu)
            parts << CommaListLikeFilter(UserBranchCodes, QStringLiteral("SKODU"));
        if (subeid)
            parts << BranchCodeFilter(UserBranchCodes);
        B = JoinConditions(parts);
    }
    if (U != tGrid->eFilterUser || B != tGrid->eFilterSube) {
        tGrid->eFilterUser = U;
        tGrid->eFilterSube = B;
        if (tGrid->isActive())
            tGrid->CloseOpen();
    }
    if (!tGrid->isActive()) {
        try {
            tGrid->open();
        } catch (const tov::ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            ShowInfo(QString::fromUtf8(e.what()));
            try {
                tGrid->AlterTable();
            } catch (...) {
            }
            return;
        }
    }
    // Without a saved layout the grid shows every field.
    if (DBG->columns().isEmpty())
        DBG->addMissingColumns();
    RecordNoShow();
}

void TFStdDev::RecordNoShow()
{
    if (!tGrid || !tGrid->isActive())
        return;
    if (tGrid->state() == DataSetState::Insert) {
        const QString n = QString::number(tGrid->fetchedCount() + 1);
        mnuRecInfo->setText(n + QStringLiteral(" / ") + n);
    } else {
        mnuRecInfo->setText(QString::number(tGrid->recNo()) + QStringLiteral(" / ") +
                            QString::number(tGrid->isFetchComplete() ? tGrid->recordCount() : tGrid->fetchedCount()));
    }
}

void TFStdDev::AFilitreExecute()
{
    if (currentPage() == 2) {
        if (tDetay)
            tDetay->CloseOpen();
        return;
    }
    tGrid->close();
    Filitrele();
}

void TFStdDev::DBGDataControllerFilterBeforeChange()
{
    const tov::grid::FilterNode filter = DBG->effectiveFilter();
    FGridFilter = filter.isEmpty() ? QString() : GridFilterSql(filter);
    Filitrele();
}

void TFStdDev::DBGDataControllerSortingChanged()
{
    if (!tGrid->isActive())
        tGrid->open();
    QStringList order;
    for (const auto &[field, sortOrder] : DBG->sortColumns()) {
        if (!tov::db::Dialect::isSafeIdentifier(field) || !tGrid->findField(field))
            continue;
        order << (sortOrder == tov::grid::SortOrder::Descending ? field + QStringLiteral(" DESC") : field);
    }
    if (order.isEmpty())
        return;
    tGrid->close();
    tGrid->eOrder = order.join(u',');
    Filitrele();
}

void TFStdDev::mnuDatePeriodsClick(const QString &period)
{
    const DateRange r = PeriodDateRange(period, tov::ui::today());
    if (!r.from.isValid())
        return;
    {
        const QSignalBlocker b1(SDTP1), b2(SDTP2);
        SDTP1->setDate(r.from);
        SDTP2->setDate(r.to);
    }
    AFilitreExecute();
}

void TFStdDev::SDTP1Change()
{
    if (SDTP2->date() < SDTP1->date())
        SDTP2->setDate(SDTP1->date());
}

void TFStdDev::TabGChange(int index)
{
    TabFilitresi = TabCondition(FilitrelemeAlani, TabG->tabText(index));
    Filitrele();
}

bool TFStdDev::ASecUpdate()
{
    const bool on = YetkiSec && hasCurrentRow() && browsing();
    ASec->setEnabled(on);
    return on;
}

void TFStdDev::ASecExecute()
{
    if (!SecModu) {
        RecordShow();
        return;
    }
    if (!YetkiSec)
        fail(QStringLiteral("Yetkiniz Yok"));
    SelectedValue = tGrid->isActive() && !tGrid->isEmpty() && tGrid->fieldCount() > 0 ? tGrid->field(0).asString() : QString();
    SecModu = false;
    Secildi = true;
    done(99);
}

// ------------------------------------------------------------------ records

int TFStdDev::currentPage() const
{
    QWidget *w = PC->currentWidget();
    if (w && w == TSR)
        return 1;
    if (w && w == TSD)
        return 2;
    return 0;
}

void TFStdDev::showPage(int page)
{
    QWidget *w = page == 1 ? TSR : page == 2 ? TSD : TSG;
    if (w)
        PC->setCurrentWidget(w);
}

bool TFStdDev::hasCurrentRow() const
{
    return tGrid && tGrid->isActive() && !tGrid->isEmpty() && tGrid->recNo() >= 1;
}

bool TFStdDev::browsing() const { return tGrid && tGrid->state() == DataSetState::Browse; }

bool TFStdDev::AEkleUpdate()
{
    const bool on = YetkiEkle && (tGrid->eAllowedUpdateKinds & UpdateKind::Insert) && currentPage() == 0;
    AEkle->setEnabled(on);
    return on;
}

bool TFStdDev::AYenileUpdate()
{
    const bool on = YetkiYenile && hasCurrentRow() && (tGrid->eAllowedUpdateKinds & UpdateKind::Modify) &&
                    tGrid->state() != DataSetState::Edit && tGrid->state() != DataSetState::Insert;
    AYenile->setEnabled(on);
    return on;
}

bool TFStdDev::ASilUpdate()
{
    const bool on = YetkiSil && hasCurrentRow() && (tGrid->eAllowedUpdateKinds & UpdateKind::Delete) && browsing();
    ASil->setEnabled(on);
    return on;
}

bool TFStdDev::ACogaltUpdate()
{
    const bool on = YetkiCogalt && hasCurrentRow() && (tGrid->eAllowedUpdateKinds & UpdateKind::Insert) && browsing();
    ACogalt->setEnabled(on);
    return on;
}

bool TFStdDev::AKaydetUpdate()
{
    const bool on = tGrid->isActive() && (!browsing() || (tGrid->cachedUpdates() && tGrid->pendingCount() > 0 && currentPage() == 1));
    AKaydet->setEnabled(on);
    return on;
}

void TFStdDev::UpdateActions()
{
    AEkleUpdate();
    AYenileUpdate();
    ASilUpdate();
    ACogaltUpdate();
    AKaydetUpdate();
    ASecUpdate();
    ADetay->setEnabled(YetkiDetay && TSD && currentPage() != 2);
    AYazdir->setEnabled(YetkiYazdir);
    AListele->setEnabled(YetkiListele);
    const bool open = tGrid->isActive();
    AIlkKayit->setEnabled(open && !tGrid->bof() && tGrid->recNo() > 1);
    AOnceki->setEnabled(open && !tGrid->bof() && tGrid->recNo() > 1);
    ASonraki->setEnabled(open && !tGrid->eof());
    ASonKayit->setEnabled(open && !tGrid->eof());
    static const char *const stateTexts[] = {"Aktif Değil", "", "Düzelt", "Yeni Kayıt"};
    SBarPanel0->setText(QString::fromUtf8(stateTexts[int(tGrid->state())]));
}

void TFStdDev::AEkleExecute()
{
    if (!YetkiEkle || !(tGrid->eAllowedUpdateKinds & UpdateKind::Insert))
        fail(QStringLiteral("Yetkiniz Yok"));
    if (currentPage() == 1 && tGrid->isActive() && !browsing()) {
        if (!AskConfirm(QStringLiteral("Girdiğiniz bilgiler kaydedilerek yeni bir kayıt açılacaktır. Emin misiniz?")))
            return;
        AKaydetExecute();
    }
    Browser = false;
    if (!tGrid->isActive())
        tGrid->open();
    if (listReadOnly()) {
        ShowInfo(QStringLiteral("Sadece Okuma Modu Aktif"));
        return;
    }
    tGrid->insert();
    RecordShow();
}

void TFStdDev::AYenileExecute()
{
    Browser = false;
    if (!YetkiYenile || !(tGrid->eAllowedUpdateKinds & UpdateKind::Modify))
        fail(QStringLiteral("Yetkiniz Yok"));
    if (tGrid->state() != DataSetState::Insert && (!tGrid->isActive() || tGrid->isEmpty()))
        fail(QStringLiteral("Kayıt Yok!"));
    if (browsing())
        tGrid->edit();
    RecordShow();
}

void TFStdDev::AGorExecute()
{
    if (!tGrid->isActive() || tGrid->isEmpty())
        fail(QStringLiteral("Kayıt Yok!"));
    RecordShow();
}

void TFStdDev::RecordShow()
{
    if (TSR) {
        showPage(1);
        PCChange();
    } else {
        DBG->setFocus();
    }
}

void TFStdDev::PCChange()
{
    const int page = currentPage();
    PStdT->setVisible(page == 0 ? TarihFiltresiAktif : page == 2);
    if (page == 2 && !DETAYTABLO.isEmpty() && TDBD->isActive())
        TDBD->CloseOpen();
    if (tDetay && TSD) {
        try {
            if (page == 2) {
                if (!tDetay->isActive()) {
                    tDetay->open();
                    tDetay->last();
                }
            } else {
                tDetay->close();
            }
        } catch (const tov::ui::SilentAbort &) {
            throw;
        } catch (const std::exception &) {
            AddMissingTableColumns(*tDetay);
        }
    }
    if (FtRec) {
        try {
            if (page == 1)
                FtRec->open();
            else
                FtRec->close();
        } catch (const tov::ui::SilentAbort &) {
            throw;
        } catch (const std::exception &) {
            AddMissingTableColumns(*FtRec);
        }
    }
    mnuFormCaption->setText(page == 0 ? CTSG : CTSD_Olustur());
    UpdateActions();
}

QString TFStdDev::CTSD_Olustur()
{
    if (CTSD.isEmpty())
        return {};
    QString result;
    if (tGrid->isActive())
        if (tov::db::Field *f = tGrid->findField(CTSD); f && !f->asString().isEmpty())
            result = f->asString();
    return result.isEmpty() ? CTSR : result;
}

void TFStdDev::ADetayExecute()
{
    if (TSD) {
        showPage(2);
        PCChange();
    }
}

void TFStdDev::ADgeriExecute()
{
    if (AP != 2) {
        showPage(0);
        PCChange();
    } else if (Modal) {
        done(mrOk);
    } else if (GetParam(QStringLiteral("Sistem"), QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"), QStringLiteral("1")) == u"1") {
        hide();
    } else {
        close();
    }
}

void TFStdDev::ADYenileExecute()
{
    if (tDetay)
        tDetay->CloseOpen();
}

void TFStdDev::ASilExecute()
{
    if (currentPage() == 2 || listReadOnly())
        return;
    if (!YetkiSil || !(tGrid->eAllowedUpdateKinds & UpdateKind::Delete))
        fail(QStringLiteral("Yetkiniz Yok"));
    if (!hasCurrentRow())
        return;
    QList<int> rows = DBG->selectedRows();
    if (rows.size() <= 1)
        rows = {tGrid->recNo() - 1};
    if (!AskYesNoBox(QString::number(rows.size()) + u' ' +
                     Translate(QStringLiteral("Adet Seçili Kayıt Silinecektir. Emin misiniz ? "), MessageText)))
        return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    try {
        for (int row : rows) {
            tGrid->setRecNo(row + 1);
            tGrid->deleteRecord();
        }
        if (tGrid->cachedUpdates())
            tGrid->applyUpdates();
    } catch (const tov::db::DbError &e) {
        if (e.kind() == tov::db::ErrorKind::ForeignKey)
            fail(QStringLiteral("Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili tablo: %1")
                      .arg(ReferencingTable(e.message())));
        throw;
    }
    DBG->clearSelection();
    RecordNoShow();
}

void TFStdDev::ACogaltExecute()
{
    if (!YetkiCogalt || !(tGrid->eAllowedUpdateKinds & UpdateKind::Insert))
        fail(QStringLiteral("Yetkiniz Yok"));
    if (currentPage() != 0 || !hasCurrentRow() || !browsing())
        return;
    const int n = std::min(tGrid->fieldCount(), 256);
    QVector<QVariant> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = tGrid->field(i).value();
    tGrid->insert();
    for (int i = 0; i < n; ++i) {
        tov::db::Field &f = tGrid->field(i);
        const QString upper = f.fieldName().toUpper();
        if (values[i].isNull() || f.isReadOnly() || f.isAutoIncrement() || upper == u"ID" || upper.contains(QStringLiteral("OTOID")) ||
            (i == 0 && upper.contains(QStringLiteral("ID"))))
            continue;
        if (std::any_of(FIgnoreList.begin(), FIgnoreList.end(), [&](const QString &s) { return s.compare(upper, Qt::CaseInsensitive) == 0; }))
            continue;
        if (ConfigProgName == u"YZK" && isIntegerType(f.dataType()) &&
            (upper == u"DURUM" || upper == u"MUHFC" || upper == u"FISNO"))
            continue;
        f.setValue(values[i]);
    }
    RecordShow();
}

void TFStdDev::ZorunluAlanKontrol()
{
    ZorunluAlanlar = ZorunluAlan.split(u',', Qt::SkipEmptyParts);
    if (!isVisible() || !tGrid->isActive())
        return;
    for (const QString &name : ZorunluAlanlar) {
        tov::db::Field *f = tGrid->findField(name.trimmed());
        if (!f)
            continue;
        if (f->isNull() || f->asString().isEmpty())
            fail(TranslateFormat(QStringLiteral("%1 Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce Bu Alanı Doldurunuz"),
                                  {dsDBG->displayLabel(f->fieldName())}, MessageText));
    }
}

void TFStdDev::AKaydetExecute()
{
    tGrid = tDBG;
    ZorunluAlanKontrol();
    if (tGrid->isActive()) {
        if (!browsing())
            tGrid->post();
        if (tGrid->cachedUpdates())
            tGrid->applyUpdates();
    }
    if (FtRec && FtRec->isActive()) {
        if (FtRec->state() != DataSetState::Browse)
            FtRec->post();
        if (FtRec->cachedUpdates())
            FtRec->applyUpdates();
        if (!KaydettenSonraKapatma)
            FtRec->close();
    }
    UpdateBatch_DigerDetayTablolar();
    if (!KaydettenSonraKapatma) {
        if (AP == 1 || Browser) {
            SelectedValue = tGrid->isActive() && !tGrid->isEmpty() ? tGrid->field(0).asString() : QString();
            if (!Browser) {
                if (Modal)
                    done(mrOk);
                else
                    close();
            }
        } else {
            showPage(0);
            PCChange();
            selectCurrentInGrid();
        }
    }
    KaydettenSonraKapatma = false;
    RecordNoShow();
}

void TFStdDev::BtnVazgecClick()
{
    if (tGrid->isActive() && !browsing() && tGrid->isModified() &&
        !AskConfirm(QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek ! Emin misiniz ?")))
        throw tov::ui::SilentAbort();
    if (FtRec && FtRec->isActive()) {
        if (FtRec->cachedUpdates())
            FtRec->cancelUpdates();
        else if (FtRec->state() != DataSetState::Browse)
            FtRec->cancel();
        FtRec->close();
    }
    if (tGrid->isActive()) {
        if (tGrid->cachedUpdates())
            tGrid->cancelUpdates();
        if (!browsing())
            tGrid->cancel();
    }
    if (AP == 1) {
        if (Modal)
            done(mrCancel);
        else
            close();
    } else {
        showPage(0);
        PCChange();
    }
}

void TFStdDev::selectCurrentInGrid()
{
    if (!tGrid->isActive() || tGrid->isEmpty())
        return;
    DBG->clearSelection();
    DBG->setCurrentRow(tGrid->recNo() - 1);
}

template <class Move>
static void moveRow(TFStdDev &form, Move move)
{
    if (form.tGrid->isActive() && form.tGrid->state() != DataSetState::Browse) {
        form.Browser = true;
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{form.Browser};
        form.AKaydetExecute();
    }
    if (!form.tGrid->isActive())
        return;
    move(*form.tGrid);
}

void TFStdDev::AIlkKayitExecute()
{
    moveRow(*this, [](TDDSet &d) { d.first(); });
    selectCurrentInGrid();
}
void TFStdDev::AOncekiExecute()
{
    moveRow(*this, [](TDDSet &d) { d.prior(); });
    selectCurrentInGrid();
}
void TFStdDev::ASonrakiExecute()
{
    moveRow(*this, [](TDDSet &d) { d.next(); });
    selectCurrentInGrid();
    if (currentPage() == 1 && FtRec)
        FtRec->CloseOpen();
    if (currentPage() == 2 && tDetay)
        tDetay->CloseOpen();
    if (currentPage() != 0)
        mnuFormCaption->setText(CTSD_Olustur());
}
void TFStdDev::ASonKayitExecute()
{
    moveRow(*this, [](TDDSet &d) { d.last(); });
    selectCurrentInGrid();
}

void TFStdDev::postErrorHandler(const tov::db::DbError &error, tov::db::PostErrorAction &)
{
    bool repaired = false;
    if (error.kind() == tov::db::ErrorKind::DuplicateKey && tGrid->fieldCount() > 0) {
        tov::db::Field &first = tGrid->field(0);
        if (first.fieldName().toUpper().endsWith(QStringLiteral("ID")) && isIntegerType(first.dataType()) &&
            AskConfirm(QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?"))) {
            ExecSql(QStringLiteral("DELETE FROM SAYACLAR WHERE [TABLENAME] = ") + SqlQuote(tGrid->TableNameFind()), tGrid->connection());
            first.setValue(tGrid->SayacBul());
            repaired = true;
        }
    }
    // The message names the repair only when one was made.
    ShowInfo(repaired ? Translate(error.message() + QStringLiteral(" Hatası Düzeltildi"), MessageText) : error.message());
    throw tov::ui::SilentAbort();
}

// ------------------------------------------------------------------ the openers' interface

QString TFStdDev::listFilter() const { return tDBG->eFilter; }
void TFStdDev::setListFilter(const QString &filter)
{
    if (tDBG->eFilter != filter)
        tDBG->close();
    tDBG->eFilter = filter;
}
void TFStdDev::setBaseFilter(const QString &filter)
{
    FCSRFilitre = filter;
    tDBG->eFilter = filter;
}
void TFStdDev::clearListCommandText()
{
    if (!tDBG->eNotClrCT)
        tDBG->setCommandText(QString());
}
QString TFStdDev::listCommandText() const
{
    return tDBG->commandText().isEmpty() ? tDBG->ComposeSelect() : tDBG->commandText();
}
bool TFStdDev::reopenList()
{
    try {
        tDBG->close();
        Filitrele();
    } catch (const tov::ui::SilentAbort &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
    return tDBG->isActive();
}
void TFStdDev::repairListTable() { AddMissingTableColumns(*tDBG); }
void TFStdDev::closeList() { tDBG->close(); }
bool TFStdDev::listIsEmpty() const { return !tDBG->isActive() || tDBG->isEmpty(); }
bool TFStdDev::listReadOnly() const { return !tDBG->eAllowedUpdateKinds; }
bool TFStdDev::listAllowsModify() const { return bool(tDBG->eAllowedUpdateKinds & UpdateKind::Modify); }
void TFStdDev::insertRecord() { AEkleExecute(); }
void TFStdDev::editRecord() { AYenileExecute(); }
void TFStdDev::setRunsModal(bool modal) { Modal = modal; }
void TFStdDev::enterSelectionMode(const QString &filter)
{
    SecModu = true;
    Modal = true;
    AP = 0;
    setBaseFilter(filter);
}

// ------------------------------------------------------------------ the generic table editor

void InstallStdDevTableEditor()
{
    SetTableEditor([](const QString &tableOrSelect, const QString &filter, const QString &caption) {
        auto *form = new TFStdDev();
        form->setWindowTitle(caption.isEmpty() ? tableOrSelect : caption);
        if (IsSelectText(tableOrSelect.trimmed().toUpper())) {
            form->tDBG->setCommandText(tableOrSelect);
            form->tDBG->eNotClrCT = true;
        } else {
            form->tDBG->eTableName = tableOrSelect.trimmed();
        }
        form->DoCreate();
        form->tDBG->eFilter = filter;
        form->Modal = true;
        QPointer<QWidget> guard(form);
        int result = 0;
        try {
            result = form->exec();
        } catch (...) {
            if (guard)
                FreeForm(guard);
            throw;
        }
        if (guard)
            FreeForm(guard);
        return result;
    });
}

namespace {
const bool registered = [] {
    RegisterFormClass(formClass<TFStdDev>(QStringLiteral("TFStdDev")));
    return true;
}();
} // namespace

} // namespace tov::stdforms
