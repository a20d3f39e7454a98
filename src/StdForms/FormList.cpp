#include "StdForms/FormList.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tov::stdforms {

using namespace tov::core;
using tov::db::DataSetState;

// ------------------------------------------------------------------ TFFormList

namespace {

enum class Kind { Edit, Spin, Memo, Check, Range };

struct Control {
    const char *caption;
    const char *column;
    Kind kind;
};

} // namespace

TFFormList::TFFormList(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FFormList"));
    setWindowTitle(QStringLiteral("Form Listesi"));
    tDBG->eTableName = QStringLiteral("FORMLAR");
    tDBG->eOrder = QStringLiteral("FORMADI");
    // The list shows the form's name, title, limit, date column, tab column and table.
    for (const char *c : {"FORMADI", "CAPTION", "MAXKAYIT", "TARIHALANI", "TABALAN", "ETABLENAME"}) {
        tov::grid::GridColumn column;
        column.fieldName = QString::fromLatin1(c);
        column.caption = column.fieldName;
        DBG->addColumn(column);
    }

    Controls = new DataControls(tDBG, this);
    auto *recordLayout = new QVBoxLayout(TSR);
    PCFormList = new QTabWidget(TSR);
    PCFormList->setObjectName(QStringLiteral("PCFormList"));
    recordLayout->addWidget(PCFormList, 1);

    const auto page = [this](const char *name, const QString &caption) {
        auto *w = new QWidget(PCFormList);
        w->setObjectName(QString::fromLatin1(name));
        PCFormList->addTab(w, caption);
        return w;
    };
    const auto bindTo = [this](QWidget *editor, const QString &column) {
        editor->setObjectName(QStringLiteral("DB") + column);
        Editors.insert(column, editor);
        Controls->bind(editor, column);
    };

    // "Genel"
    QWidget *general = page("TSGenel", QStringLiteral("Genel"));
    auto *grid = new QGridLayout(general);
    static const Control controls[] = {
        {"Formun Adı", "FORMADI", Kind::Edit},
        {"Formun Başlığı", "CAPTION", Kind::Edit},
        {"Max Kayıt Sayısı", "MAXKAYIT", Kind::Spin},
        {"Liste Başlığı", "LBASLIK", Kind::Edit},
        {"Kayıt Başlığı", "KBASLIK", Kind::Edit},
        {"Detay Başlığı", "DBASLIK", Kind::Edit},
        {"Açılıştaki Tarih Alanı", "TARIHALANI", Kind::Edit},
        {"Tarih Aralığı", "TARIHARALIGI", Kind::Range},
        {"Grup Alanı", "TABALAN", Kind::Edit},
        {"Grup Genişliği", "TABGENISLIK", Kind::Spin},
        {"Grup SQl", "TABSQL", Kind::Edit},
        {"Gruplar", "TABS", Kind::Memo},
        {"Table Adı", "ETABLENAME", Kind::Edit},
        {"Filtresi", "EFILTER", Kind::Edit},
        {"Alanları", "ECOLUMNS", Kind::Edit},
        {"Sıralaması", "EORDER", Kind::Edit},
        {"Zorunlu Alanlar", "ZORUNLUALAN", Kind::Memo},
        {"Değişen Etiketler", "ETIKETLER", Kind::Memo},
        {"Class Name", "CLASSNAME", Kind::Edit},
        {"Genişlik", "WIDTH", Kind::Spin},
        {"Yükseklik", "HEIGHT", Kind::Spin},
    };
    int row = 0;
    for (const Control &c : controls) {
        const QString column = QString::fromLatin1(c.column);
        QWidget *editor = nullptr;
        switch (c.kind) {
        case Kind::Edit:
            editor = new QLineEdit(general);
            break;
        case Kind::Spin: {
            auto *s = new QSpinBox(general);
            s->setRange(0, 100000);
            editor = s;
            break;
        }
        case Kind::Memo: {
            auto *m = new QPlainTextEdit(general);
            m->setFixedHeight(48);
            editor = m;
            break;
        }
        case Kind::Range: {
            auto *b = new QComboBox(general);
            const char *ranges[] = {"Günlük", "Aylık", "Yıllık", "Bugünden AySonu", "Muh Dönemlik"};
            for (int i = 0; i < 5; ++i)
                b->addItem(QString::fromUtf8(ranges[i]), QString::number(i + 1));
            editor = b;
            break;
        }
        case Kind::Check:
            break;
        }
        bindTo(editor, column);
        const int r = row % 11, col = (row / 11) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(c.caption), general), r, col);
        if (column == u"DBASLIK") {
            auto *box = new QWidget(general);
            auto *h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(editor, 1);
            h->addWidget(new QLabel(QStringLiteral("(Gösterilecek Alan Adı)"), box));
            grid->addWidget(box, r, col + 1);
        } else {
            grid->addWidget(editor, r, col + 1);
        }
        ++row;
    }
    // The window size: "Normal" 1, "Maximum" 2, stored in WSTATE.
    auto *state = new QGroupBox(QStringLiteral("Form Büyüklüğü"), general);
    state->setObjectName(QStringLiteral("RGWState"));
    auto *stateLayout = new QHBoxLayout(state);
    auto *wstate = new QComboBox(state);
    wstate->addItem(QStringLiteral("Normal"), QStringLiteral("1"));
    wstate->addItem(QStringLiteral("Maximum"), QStringLiteral("2"));
    stateLayout->addWidget(wstate);
    bindTo(wstate, QStringLiteral("WSTATE"));
    grid->addWidget(state, row % 11, (row / 11) * 2, 1, 2);
    ++row;
    // Checked stores "1", unchecked "0"; the standard form edits in its list when LGIRIS (DGIRIS) is 1.
    const std::pair<const char *, const char *> checks[] = {{"Listeden Giriş Yapılamasın", "LGIRIS"},
                                                            {"Detay Listeden Giriş Yapılamasın", "DGIRIS"},
                                                            {"Etiket Pasif", "ETIKETPASIF"},
                                                            {"Tasarım Aktif", "TASARIMAKTIF"},
                                                            {"Kayıt Sayfası Aktif", "KAYITSAYFASIAKTIF"}};
    for (const auto &[caption, column] : checks) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), general);
        bindTo(c, QString::fromLatin1(column));
        grid->addWidget(c, row % 11, (row / 11) * 2, 1, 2);
        ++row;
    }

    // "Kodlar" and "Metodlar"
    for (const auto &[name, caption, column] : {std::tuple{"TSKodlar", "Kodlar", "FSCRIPT"}, std::tuple{"TSMetodlar", "Metodlar", "SCRIPTEVENTS"}}) {
        QWidget *p = page(name, QString::fromLatin1(caption));
        auto *l = new QVBoxLayout(p);
        auto *memo = new QPlainTextEdit(p);
        l->addWidget(memo);
        bindTo(memo, QString::fromLatin1(column));
    }

    // "Detay Tablo"
    QWidget *detail = page("TSDetayTablo", QStringLiteral("Detay Tablo"));
    auto *d = new QFormLayout(detail);
    auto *table = new QLineEdit(detail);
    bindTo(table, QStringLiteral("DETAYTABLO"));
    d->addRow(QStringLiteral("Tablo"), table);
    auto *keys = new QGroupBox(QStringLiteral("İlişkisel Alanlar"), detail);
    auto *k = new QHBoxLayout(keys);
    auto *master = new QLineEdit(keys);
    auto *detailKey = new QLineEdit(keys);
    bindTo(master, QStringLiteral("MASTERKEY"));
    bindTo(detailKey, QStringLiteral("DETAYKEY"));
    k->addWidget(new QLabel(QStringLiteral("Ana Tablo "), keys));
    k->addWidget(master);
    k->addWidget(new QLabel(QStringLiteral("="), keys));
    k->addWidget(new QLabel(QStringLiteral("Detay Tablo "), keys));
    k->addWidget(detailKey);
    d->addRow(keys);
    auto *mainTable = new QLineEdit(detail);
    mainTable->setReadOnly(true);
    Controls->bind(mainTable, QStringLiteral("ETABLENAME"));
    d->addRow(QStringLiteral("Table Adı"), mainTable);

    // The form's FORMDETAY rows are the record grid.
    tFormDetay = new TDDSet(this);
    tFormDetay->setObjectName(QStringLiteral("tFormDetay"));
    tFormDetay->eTableName = QStringLiteral("FORMDETAY");
    tFormDetay->setMasterSource(tDBG);
    tFormDetay->eFilter = QStringLiteral("FORMADI=:FORMADI");
    auto *model = new StdDevModel(tFormDetay, this);
    const char *labels[][2] = {{"FORMDETAYID", "Form Detay No"}, {"FORMADI", "Form Adı"},          {"SAHIBI", "Sahibi"},
                               {"TABLOADI", "Tablo Adı"},        {"ALANADI", "Alan Adı"},          {"ALANTIPI", "Alan Tipi"},
                               {"ALANUZUNLUK", "Alan Uzunluğu"}, {"ALANETIKETI", "Alan Etiketi"},  {"ETIKETUZAKLIGI", "Etiket Uzaklığı"},
                               {"UST", "Üst"},                   {"SOL", "Sol"},                   {"YUKSEKLIK", "Yükseklik"},
                               {"GENISLIK", "Genişlik"},         {"GORUNUR", "Görünür"},           {"SIRALAMA", "Sıralama"},
                               {"LTABLOSQL", "Lookup Tablo SQL"}, {"LLISTEALANI", "Lookup Liste Alanı"}, {"LKEYALANI", "Lookup Key Alanı"},
                               {"SECIMLISTESI", "Seçim Listesi"}, {"OBJEADI", "Obje Adı"},        {"CLASSNAME", "Class Name"},
                               {"PARENT", "Parent"}};
    for (const auto &l : labels)
        model->setDisplayLabel(QString::fromLatin1(l[0]), QString::fromUtf8(l[1]));
    RDBD->setModel(model);
    Panel5->installEventFilter(this);
}

void TFFormList::FormCreate()
{
    // Older databases have a narrower tab query column; refused or already wide is fine.
    RunSqlQuiet(QStringLiteral("ALTER TABLE FORMLAR ALTER COLUMN TABSQL NVARCHAR(250)"));
    TFStdDev::FormCreate();
    if (FSDM)
        tFormDetay->setConnection(&FSDM->DB);
}

void TFFormList::tDBGNewRecord()
{
    TFStdDev::tDBGNewRecord();
    tDBG->fieldByName(QStringLiteral("CLASSNAME")).setValue(QStringLiteral("TFStdDev"));
    bool ok = false;
    const qlonglong limit = ListRecordLimit.trimmed().toLongLong(&ok);
    if (ok)
        tDBG->fieldByName(QStringLiteral("MAXKAYIT")).setValue(limit);
    tDBG->fieldByName(QStringLiteral("TASARIMAKTIF")).setValue(1);
    Controls->refresh();
}

void TFFormList::tDBGAfterScroll()
{
    TFStdDev::tDBGAfterScroll();
    Controls->refresh();
}

void TFFormList::Panel5Click()
{
    if (!tFormDetay->isActive())
        tFormDetay->open();
}

void TFFormList::cxButton1Click()
{
    if (!AskConfirm(QStringLiteral("Tüm Tasarlanan Alanlar Silinecektir ; Emin misiniz ?")))
        return;
    if (!tFormDetay->isActive())
        tFormDetay->open();
    tFormDetay->first();
    while (!tFormDetay->isEmpty())
        tFormDetay->deleteRecord();
    if (tFormDetay->cachedUpdates())
        tFormDetay->applyUpdates();
}

bool TFFormList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel5 && event->type() == QEvent::MouseButtonPress)
        tov::ui::guarded([this] { Panel5Click(); });
    return TFStdDev::eventFilter(watched, event);
}

// ------------------------------------------------------------------ TFSabitler

TFSabitler::TFSabitler(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FSabitler"));
    setWindowTitle(QStringLiteral("Sabitler"));
    tDBG->eTableName = QStringLiteral("OPTIONS");
    // NAME first: a choice hands the constant's name to the caller. The key comes last.
    tDBG->eColumns = QStringLiteral("NAME,VALUE,ACTIVE,SECTION,MODIFIED,CREATED,DELETED,ID");
    tDBG->eOrder = QStringLiteral("NAME");
    const char *labels[][2] = {{"NAME", "Adı"}, {"VALUE", "Değeri"}, {"ACTIVE", "Aktif"}, {"SECTION", "Bölüm"}};
    for (const auto &l : labels)
        dsDBG->setDisplayLabel(QString::fromLatin1(l[0]), QString::fromUtf8(l[1]));
    for (const char *c : {"NAME", "VALUE"}) {
        tov::grid::GridColumn column;
        column.fieldName = QString::fromLatin1(c);
        column.caption = dsDBG->displayLabel(column.fieldName);
        DBG->addColumn(column);
    }
}

void TFSabitler::FormCreate()
{
    TFStdDev::FormCreate();
    if (FSDM)
        tDBG->setConnection(&FSDM->DBSetup);
}

void TFSabitler::tDBGBeforePost()
{
    TFStdDev::tDBGBeforePost();
    const bool inserting = tDBG->state() == DataSetState::Insert;
    const QDateTime now = tov::ui::now();
    tDBG->fieldByName(QStringLiteral("SECTION")).setValue(OptionsSection.toUpper());
    tDBG->fieldByName(QStringLiteral("ACTIVE")).setValue(1);
    tDBG->fieldByName(QStringLiteral("DELETED")).setValue(0);
    tDBG->fieldByName(QStringLiteral("CREATED")).setValue(now);
    tov::db::Field &value = tDBG->fieldByName(QStringLiteral("VALUE"));
    if (value.isNull() || value.asString().isEmpty())
        value.setValue(tDBG->fieldByName(QStringLiteral("NAME")).value());
    if (!inserting)
        tDBG->fieldByName(QStringLiteral("MODIFIED")).setValue(now);
}

// ------------------------------------------------------------------ constants lookups

QString ConstantsSection(const QString &dataSetName, const QString &fieldName) { return (dataSetName + u'.' + fieldName).toUpper(); }

QString ConstantsCondition(const QString &section)
{
    return QStringLiteral("SECTION = ") + SqlQuote(section.toUpper()) + QStringLiteral(" AND ACTIVE = 1 AND DELETED = 0");
}

ConstantsLookup::ConstantsLookup(QComboBox *box, tov::db::DataSet *bound, const QString &fieldName)
    : QObject(box), box_(box), bound_(bound), field_(fieldName)
{
    box->installEventFilter(this);
    box->view()->installEventFilter(this);
    connect(box, &QComboBox::activated, this, [this] { tov::ui::guarded([this] { write(); }); });
}

void ConstantsLookup::Filter()
{
    if (!FSDM)
        return;
    OptionsSection = ConstantsSection(bound_ ? bound_->objectName() : QString(), field_);
    TDDSet &constants = FSDM->TSABITLER;
    // A condition left by an earlier choice of another section would narrow this list.
    if (!constants.eFilter.isEmpty() && constants.eFilter != ConstantsCondition(OptionsSection)) {
        constants.eFilter.clear();
        constants.CloseOpen();
    }
    if (!constants.isActive())
        constants.CloseOpen();
    constants.setFilterText(ConstantsCondition(OptionsSection));
    constants.setFiltered(true);
    fill();
}

void ConstantsLookup::fill()
{
    TDDSet &constants = FSDM->TSABITLER;
    const QString current = box_->currentText();
    const QSignalBlocker block(box_);
    box_->clear();
    if (constants.isActive())
        for (constants.first(); !constants.eof(); constants.next())
            box_->addItem(constants.fieldByName(QStringLiteral("NAME")).asString());
    const int at = box_->findText(current);
    if (at >= 0)
        box_->setCurrentIndex(at);
    else if (box_->isEditable())
        box_->setEditText(current);
    else
        box_->setCurrentIndex(-1);
}

void ConstantsLookup::write()
{
    if (!bound_ || !bound_->isActive())
        return;
    tov::db::Field *f = bound_->findField(field_);
    if (!f)
        return;
    if (bound_->state() == DataSetState::Browse)
        bound_->edit();
    f->setValue(box_->currentText().isEmpty() ? QVariant() : QVariant(box_->currentText()));
}

void ConstantsLookup::ChooseConstant()
{
    if (!FSDM)
        return;
    OptionsSection = ConstantsSection(bound_ ? bound_->objectName() : QString(), field_);
    const QString condition = ConstantsCondition(OptionsSection);
    const auto editor = FindFormClass(QStringLiteral("TFSabitler"));
    if (!editor)
        return;
    QWidget *form = nullptr;
    TDDSet &constants = FSDM->TSABITLER;
    if (SelectFromForm(*editor, form, condition) == 99) {
        constants.eFilter = condition;
        constants.CloseOpen();
        fill();
        const int at = box_->findText(SelectedValue);
        if (at >= 0)
            box_->setCurrentIndex(at);
        else
            box_->setEditText(SelectedValue);
        write();
    } else {
        constants.CloseOpen();
        fill();
    }
}

bool ConstantsLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box_ && event->type() == QEvent::FocusIn) {
        tov::ui::guarded([this] { Filter(); });
    } else if (watched == box_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        tov::ui::guarded([this] { ChooseConstant(); });
        return true;
    } else if (watched == box_ && event->type() == QEvent::MouseButtonPress) {
        // The list is about to drop down.
        tov::ui::guarded([this] { Filter(); });
    }
    return QObject::eventFilter(watched, event);
}

void PrepareConstantLookups(QWidget *form)
{
    const QList<ConstantsLookup *> lookups = form->findChildren<ConstantsLookup *>();
    if (lookups.isEmpty() || !FSDM)
        return;
    if (!FSDM->TSABITLER.isActive())
        FSDM->TSABITLER.CloseOpen();
    for (ConstantsLookup *l : lookups)
        l->box()->setToolTip(QStringLiteral("Kayıt seçimi için F3 e basınız"));
}

void InstallFormSettingsEditors()
{
    RegisterFormClass(formClass<TFFormList>(QStringLiteral("TFFormList")));
    RegisterFormClass(formClass<TFSabitler>(QStringLiteral("TFSabitler")));
}

} // namespace tov::stdforms
