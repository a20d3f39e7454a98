#include "reporttool/FilterFrame.h"
#include "reporttool/DefaultValues.h"
#include "reporttool/ReportGrid.h"

#include "StdForms/FormOpeners.h"

#include "core/Choosers.h"
#include "core/SDM.h"
#include "core/Messages.h"
#include "core/SqlRoutines.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqlSplice.h"
#include "platform/grid/GridView.h"
#include "platform/report/ReportModel.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace tov::reporttool {

using tov::grid::GridColumn;

namespace {

const char *rowProperty = "filterRow";

QString firstPanelName(int row) { return row == 0 ? QStringLiteral("Edeger0") : QStringLiteral("EDeger%1").arg(row); }
QString lastPanelName(int row)
{
    return row < 2 ? QStringLiteral("Edeger%1s").arg(row) : QStringLiteral("EDeger%1s").arg(row);
}

QWidget *panelEditor(QWidget *panel)
{
    return panel ? panel->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *makePanel(QWidget *parent, const QString &name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->setMinimumHeight(22);
    return panel;
}

} // namespace

TfrmFilter::TfrmFilter(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFilter"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);

    lblReportTitle = new QLabel(this);
    lblReportTitle->setObjectName(QStringLiteral("lblReportTitle"));
    QFont bold = lblReportTitle->font();
    bold.setBold(true);
    lblReportTitle->setFont(bold);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Raporun Yetkilerini Düzenle"));
    grid->addWidget(lblReportTitle, 0, 0, 1, 4);
    grid->addWidget(SpeedButton1, 0, 4);

    const char *headers[] = {"Alan Adı", "İlk Değer", "", "Son Değer"};
    for (int c = 0; c < 4; ++c) {
        auto *l = new QLabel(QString::fromUtf8(headers[c]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(c + 1));
        grid->addWidget(l, 1, c + 1);
    }

    for (int r = 0; r < RowCount; ++r) {
        const int line = 2 + r;
        if (r > 0) {
            butOp[r] = new QPushButton(QStringLiteral("AND"), this);
            butOp[r]->setObjectName(QStringLiteral("butOp%1").arg(r));
            butOp[r]->setAutoDefault(false);
            butOp[r]->setFixedWidth(40);
            connect(butOp[r], &QPushButton::clicked, this, [this, r] { tov::ui::guarded([&] { butOpClick(butOp[r]); }); });
            grid->addWidget(butOp[r], line, 0);
        }
        auto *cb = new QComboBox(this);
        cb->setObjectName(QStringLiteral("TableCB%1").arg(r));
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->setProperty(rowProperty, r);
        cb->setMinimumWidth(140);
        TableCB[r] = cb;
        connect(cb, &QComboBox::activated, this, [this, r] { tov::ui::guarded([&] { TableCBPropertiesEditValueChanged(r); }); });
        // Typing a field's caption and leaving the box chooses it; leaving the box without a
        // change keeps the row's editors and their values.
        connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [this, r] {
            if (filling_ || (firstEditor(r) && rowField(r) == builtField_[size_t(r)]))
                return;
            tov::ui::guarded([&] { TableCBPropertiesEditValueChanged(r); });
        });
        grid->addWidget(cb, line, 1);
        EDeger[r] = makePanel(this, firstPanelName(r));
        grid->addWidget(EDeger[r], line, 2);
        BtnCopy[r] = new QPushButton(QStringLiteral(">"), this);
        BtnCopy[r]->setObjectName(QStringLiteral("BtnCopy%1").arg(r));
        BtnCopy[r]->setAutoDefault(false);
        BtnCopy[r]->setFixedWidth(26);
        connect(BtnCopy[r], &QPushButton::clicked, this, [this, r] { tov::ui::guarded([&] { BtnCopyClick(r); }); });
        grid->addWidget(BtnCopy[r], line, 3);
        EDegerS[r] = makePanel(this, lastPanelName(r));
        grid->addWidget(EDegerS[r], line, 4);
    }

    const int free = 2 + RowCount;
    cxButton1 = new QPushButton(QStringLiteral("AND"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(false);
    cxButton1->setVisible(false);
    connect(cxButton1, &QPushButton::clicked, this, [this] { tov::ui::guarded([&] { butOpClick(cxButton1); }); });
    grid->addWidget(cxButton1, free, 0);
    txtEkKosul = new QLineEdit(this);
    txtEkKosul->setObjectName(QStringLiteral("txtEkKosul"));
    txtEkKosul->setPlaceholderText(QStringLiteral("<Özel Filtreleme Yapmak İçin Buraya Tıklayın.>"));
    grid->addWidget(txtEkKosul, free, 1, 1, 4);

    auto *hotels = new QWidget(this);
    auto *hl = new QHBoxLayout(hotels);
    hl->setContentsMargins(0, 0, 0, 0);
    txtOtelAdi = new QLineEdit(hotels);
    txtOtelAdi->setObjectName(QStringLiteral("txtOtelAdi"));
    txtOtelAdi->setPlaceholderText(QStringLiteral("<Otel Seçimi>"));
    btnOtelSec = new QToolButton(hotels);
    btnOtelSec->setObjectName(QStringLiteral("btnOtelSec"));
    btnOtelSec->setText(QStringLiteral("..."));
    hl->addWidget(txtOtelAdi);
    hl->addWidget(btnOtelSec);
    grid->addWidget(hotels, free + 1, 1, 1, 4);
    connect(btnOtelSec, &QToolButton::clicked, this, [this] { tov::ui::guarded([&] { txtOtelAdiPropertiesButtonClick(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { tov::ui::guarded([&] { SpeedButton1Click(); }); });

    mnuProgress = new QProgressBar(this);
    mnuProgress->setObjectName(QStringLiteral("mnuProgress"));
    mnuProgress->setTextVisible(false);
    mnuProgress->setMaximumHeight(6);
    mnuProgress->setVisible(false);
    grid->addWidget(mnuProgress, free + 2, 0, 1, 5);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

TfrmFilter::~TfrmFilter()
{
    FreeAll();
}

void TfrmFilter::FreeAll()
{
    FixedFilterCriteria.clear();
    FFields.clear();
    ReportGridView *view = FGridView.data();
    FreeGridView(view);
    FGridView = nullptr;
    if (Q)
        Q->close();
}

QWidget *TfrmFilter::firstEditor(int row) const { return panelEditor(EDeger[size_t(row)]); }
QWidget *TfrmFilter::lastEditor(int row) const { return panelEditor(EDegerS[size_t(row)]); }

QStringList TfrmFilter::fieldListTexts() const
{
    QStringList texts;
    for (const FilterField &f : fields_) {
        const auto it = FFields.constFind(f.name.toUpper());
        texts << (it != FFields.cend() && !it->caption.isEmpty() ? it->caption : f.name);
    }
    return texts;
}

QString TfrmFilter::rowField(int row) const
{
    const QComboBox *cb = TableCB[size_t(row)];
    const QString text = cb->currentText();
    if (text.isEmpty())
        return {};
    const QStringList texts = fieldListTexts();
    const int index = cb->currentIndex() >= 0 && cb->itemText(cb->currentIndex()) == text ? cb->currentIndex()
                                                                                           : int(texts.indexOf(text));
    return index >= 0 && index < fields_.size() ? fields_[index].name : QString();
}

void TfrmFilter::setRowText(int row, const QString &text)
{
    QComboBox *cb = TableCB[size_t(row)];
    filling_ = true;
    cb->setCurrentIndex(-1);
    cb->setEditText(text);
    filling_ = false;
    TableCBPropertiesEditValueChanged(row);
}

void TfrmFilter::clearRowEditors(int row)
{
    for (QWidget *panel : {EDeger[size_t(row)], EDegerS[size_t(row)]})
        for (QWidget *w : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete w;
}

void TfrmFilter::SetupFields(const QVector<FilterField> &fields)
{
    fields_ = fields;
    FFields.clear();
    if (FGridView)
        for (const GridColumn &c : FGridView->columns())
            FFields.insert(c.fieldName.toUpper(), c);
    const QStringList texts = fieldListTexts();
    filling_ = true;
    for (QComboBox *cb : TableCB) {
        cb->clear();
        cb->addItems(texts);
        cb->setCurrentIndex(-1);
        cb->setEditText(QString());
        cb->setEnabled(true);
    }
    filling_ = false;
    for (int r = 0; r < RowCount; ++r)
        clearRowEditors(r);

    // Tagged columns fill the rows after the fixed criteria.
    int k = int(FixedFilterCriteria.size());
    for (int i = 0; i < fields_.size(); ++i) {
        const auto it = FFields.constFind(fields_[i].name.toUpper());
        if (it != FFields.cend() && it->tag == 1 && k < RowCount)
            setRowText(k++, texts[i]);
    }
    // Fixed criteria: the row locked with its value, also for a field the design shows no column
    // of, so the user's branch always limits the report (a fixed field the result lacks takes no
    // row).
    k = 0;
    for (const TFixFilterCriteria &c : FixedFilterCriteria) {
        const auto field = std::find_if(fields_.cbegin(), fields_.cend(), [&](const FilterField &f) {
            return f.name.compare(c.FieldName, Qt::CaseInsensitive) == 0;
        });
        if (field == fields_.cend())
            continue;
        if (k >= RowCount)
            break;
        setRowText(k, texts[int(field - fields_.cbegin())]);
        TableCB[size_t(k)]->setEnabled(false);
        for (QWidget *e : {firstEditor(k), lastEditor(k)}) {
            SetFilterEditorText(e, c.Value);
            SetFilterEditorReadOnly(e, true);
        }
        ++k;
    }
}

void TfrmFilter::TableCBPropertiesEditValueChanged(int row)
{
    clearRowEditors(row);
    builtField_[size_t(row)].clear();
    QComboBox *cb = TableCB[size_t(row)];
    const QString text = cb->currentText();
    if (text.isEmpty())
        return;
    const QStringList texts = fieldListTexts();
    int index = cb->currentIndex() >= 0 && cb->itemText(cb->currentIndex()) == text ? cb->currentIndex() : int(texts.indexOf(text));
    if (index < 0 || index >= fields_.size())
        return;
    if (cb->currentIndex() != index) {
        filling_ = true;
        cb->setCurrentIndex(index);
        filling_ = false;
    }
    const FilterField &field = fields_[index];
    builtField_[size_t(row)] = field.name;
    const auto it = FFields.constFind(field.name.toUpper());
    const GridColumn *column = it == FFields.cend() ? nullptr : &*it;
    const FilterEditorKind kind = FilterEditorKindFor(column, field.type);
    const LookupItems items = kind == FilterEditorKind::Lookup ? lookupItems(*column) : LookupItems{};
    QWidget *first = CreateFilterEditor(kind, EDeger[size_t(row)], QStringLiteral("First%1").arg(row), items);
    QWidget *last = CreateFilterEditor(kind, EDegerS[size_t(row)], QStringLiteral("Last%1").arg(row), items);
    EDeger[size_t(row)]->layout()->addWidget(first);
    EDegerS[size_t(row)]->layout()->addWidget(last);
    if (column && column->alignment >= 0)
        for (QWidget *e : {first, last})
            if (auto *edit = qobject_cast<QLineEdit *>(e))
                edit->setAlignment(column->alignment == 1   ? Qt::AlignRight
                                   : column->alignment == 2 ? Qt::AlignHCenter
                                                            : Qt::AlignLeft);
    if (column) {
        applyDefaultValue(first, defaultExpression(*column, false));
        applyDefaultValue(last, defaultExpression(*column, true));
    }
    if (kind == FilterEditorKind::Text)
        for (QWidget *e : {first, last}) {
            e->setProperty("stepField", field.name);
            e->installEventFilter(this);
        }
    first->show();
    last->show();
}

void TfrmFilter::applyDefaultValue(QWidget *editor, const QString &expression)
{
    if (expression.trimmed().isEmpty())
        return;
    try {
        SetFilterEditorValue(editor, EvaluateDefaultValue(expression));
    } catch (const tov::report::ReportError &e) {
        tov::ui::prompts().message(tov::ui::MessageKind::Error, QString(), e.message(), tov::ui::Buttons::Ok);
    }
}

void TfrmFilter::BtnCopyClick(int row)
{
    if (QWidget *first = firstEditor(row))
        SetFilterEditorText(lastEditor(row), FilterEditorText(first));
}

void TfrmFilter::butOpClick(QPushButton *button)
{
    button->setText(button->text() == u"AND" ? QStringLiteral("OR") : QStringLiteral("AND"));
}

void TfrmFilter::txtOtelAdiPropertiesButtonClick()
{
    // Whole hotel names: a name with blanks is one hotel, not its first word.
    txtOtelAdi->setText(tov::core::SelectNamesFromList(QStringLiteral("SELECT SUBEADI FROM SUBELER ORDER BY SUBEADI"),
                                                       txtOtelAdi->text()));
}

FilterWhereInput TfrmFilter::WhereInput() const
{
    FilterWhereInput in;
    const QStringList texts = fieldListTexts();
    for (int r = 0; r < RowCount; ++r) {
        FilterRowInput row;
        row.fieldName = rowField(r);
        if (!row.fieldName.isEmpty()) {
            for (int i = 0; i < fields_.size(); ++i)
                if (fields_[i].name == row.fieldName) {
                    row.type = fields_[i].type;
                    row.caption = texts[i];
                }
            row.first = FilterEditorValue(firstEditor(r));
            row.last = FilterEditorValue(lastEditor(r));
        }
        if (r > 0)
            row.joiner = butOp[size_t(r)]->text();
        in.rows << row;
    }
    in.freeCondition = txtEkKosul->text();
    in.freeJoiner = cxButton1->text();
    in.hotels = txtOtelAdi->text();
    return in;
}

QString TfrmFilter::GetWhere() { return ComposeFilterWhere(WhereInput()); }

void TfrmFilter::AssingSettings(const TfrmFilter &AMaster)
{
    for (int r = 0; r < RowCount; ++r) {
        if (TableCB[size_t(r)]->currentText() != AMaster.TableCB[size_t(r)]->currentText() || !firstEditor(r))
            setRowText(r, AMaster.TableCB[size_t(r)]->currentText());
        if (r > 0)
            butOp[size_t(r)]->setText(AMaster.butOp[size_t(r)]->text());
    }
    cxButton1->setText(AMaster.cxButton1->text());
    txtOtelAdi->setText(AMaster.txtOtelAdi->text());
    txtEkKosul->setText(AMaster.txtEkKosul->text());
    for (int r = 0; r < RowCount; ++r) {
        const std::pair<QWidget *, QWidget *> pairs[] = {{firstEditor(r), AMaster.firstEditor(r)},
                                                          {lastEditor(r), AMaster.lastEditor(r)}};
        for (const auto &[mine, theirs] : pairs)
            if (mine && theirs && FilterEditorKindOf(mine) == FilterEditorKindOf(theirs))
                SetFilterEditorText(mine, FilterEditorText(theirs));
    }
}

void TfrmFilter::OpenQ(tov::db::DataSet &query)
{
    try {
        // The query runs the report's SQL behind a note line: a refusal names the designer's place.
        if (query.connection())
            CheckReportSql(baseSql_, *query.connection());
        query.open();
    } catch (const tov::ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        tov::ui::prompts().message(tov::ui::MessageKind::Error, QString(), QString::fromUtf8(e.what()), tov::ui::Buttons::Ok);
    }
}

bool TfrmFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && (key == Qt::Key_Up || key == Qt::Key_Down) && !edit->isReadOnly()) {
            tov::ui::guarded([&] { stepValue(edit, key == Qt::Key_Up); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tov::reporttool

namespace tov::reporttool {

LookupItems TfrmFilter::lookupItems(const GridColumn &column) const
{
    // The lookup dataset the grid design made for the column: its first key field is the value,
    // its list fields the text.
    LookupItems items;
    tov::db::DataSetModel *source = FGridView ? FGridView->lookupSource(column.fieldName) : nullptr;
    tov::db::DataSet *ds = source ? source->dataSet() : nullptr;
    if (!ds || !ds->isActive() || ds->fieldCount() == 0)
        return items;
    const QString keyName = column.keyFieldNames.section(u';', 0, 0).section(u',', 0, 0).trimmed();
    tov::db::Field *key = keyName.isEmpty() ? &ds->field(0) : ds->findField(keyName);
    QVector<tov::db::Field *> shown;
    for (const QString &name : QString(column.listFieldNames).replace(u',', u';').split(u';', Qt::SkipEmptyParts))
        if (tov::db::Field *f = ds->findField(name.trimmed()))
            shown << f;
    if (!key)
        return items;
    if (shown.isEmpty())
        shown << (ds->fieldCount() > 1 ? &ds->field(1) : key);
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList text;
        for (tov::db::Field *f : shown)
            text << tov::db::Field::textOf(ds->valueAt(r, f->index()));
        items.append({ds->valueAt(r, key->index()), text.join(QStringLiteral(" - "))});
    }
    return items;
}

QString TfrmFilter::defaultExpression(const GridColumn &column, bool last) const
{
    if (!Designer)
        return last ? column.defaultValue2 : column.defaultValue1;
    for (const auto &d : last ? Designer->FDefaultValues2 : Designer->FDefaultValues)
        if (tov::grid::foldFieldName(d.fieldName) == tov::grid::foldFieldName(column.fieldName))
            return d.expression;
    return {};
}

void TfrmFilter::PrepareFilter(TTovReportDesigner *ADesigner)
{
    FixedFilterCriteria.clear();
    FFields.clear();
    if (tov::core::FSDM && !tov::core::FSDM->DB.eSUBEID.isEmpty())
        FixedFilterCriteria << TFixFilterCriteria::CreateCriteria(QStringLiteral("SUBEID"), tov::core::FSDM->DB.eSUBEID);
    Designer = ADesigner;
    lblReportTitle->setText(Designer ? Designer->ReportCaption() : QString());
    fields_.clear();

    // The result's fields, from its first row.
    if (!Q)
        Q = std::make_unique<tov::db::DataSet>();
    Q->close();
    Q->setConnection(Designer ? Designer->Cnn() : nullptr);
    Q->setFetchBatchSize(1);
    qLimited_ = true;
    baseSql_ = Designer ? Designer->GetSql() : QString();
    QVector<FilterField> fields;
    if (!baseSql_.trimmed().isEmpty() && Q->connection()) {
        Q->setCommandText(QStringLiteral("--- filtre hazırlığı toplam 1 kayıt \r") + baseSql_);
        OpenQ(*Q);
        if (Q->isActive())
            for (int i = 0; i < Q->fieldCount(); ++i)
                fields << FilterField{Q->field(i).fieldName(), Q->field(i).dataType()};
        // Nothing stays pending on the report's connection.
        Q->close();
    }

    // The hidden view carrying the report's grid design.
    ReportGridView *view = FGridView.data();
    FreeGridView(view);
    FGridView = CreateEmptyServerModeView(this);
    FGridView->hide();
    if (Designer) {
        LoadGridDesign(FGridView, *Designer);
        PrepareLookupColumns(*FGridView, *Designer);
    }
    SetupFields(fields);
}

void TfrmFilter::CopyFrom(const TfrmFilter &Source)
{
    Designer = Source.Designer;
    if (Source.FGridView && FGridView)
        FGridView->setGridLayout(Source.FGridView->gridLayout());
}

void TfrmFilter::SpeedButton1Click()
{
    if (!Designer)
        return;
    tov::core::RunSql(QStringLiteral("SELECT * FROM RAZEZOVURI..RT_REPORTS WHERE GUID=") +
                      tov::core::SqlQuote(Designer->ReportIdText()));
    QString id;
    tov::db::DataSet &q = tov::core::FSDM->q;
    if (q.isActive() && !q.isEmpty())
        if (tov::db::Field *f = q.findField(QStringLiteral("REPORTID")))
            id = f->asString();
    const auto rights = tov::stdforms::FindFormClass(QStringLiteral("TFReportUserRights"));
    if (!rights)
        tov::core::ShowErrorMsg(QStringLiteral("Rapor yetkileri formu bu programda yok."));
    QWidget *form = nullptr;
    tov::stdforms::OpenForm(*rights, form, 0, QStringLiteral("REPORTID=0") + id, true, 0);
}

void TfrmFilter::stepValue(QLineEdit *editor, bool up)
{
    const QString field = editor->property("stepField").toString();
    if (!Q || field.isEmpty() || Q->commandText().isEmpty())
        return;
    if (qLimited_ || !Q->isActive()) {
        // The first step reads up to 50000 rows of the result to step through.
        Q->close();
        Q->setFetchBatchSize(100);
        Q->setCommandText(QStringLiteral("--- filtre değer listesi toplam 50000 kayıt \r") +
                          tov::db::wrapResultQuery(baseSql_, [](const QString &query) {
                              return QStringLiteral("SELECT TOP 50000 * FROM (") + query + QStringLiteral(") T");
                          }));
        qLimited_ = false;
        OpenQ(*Q);
        if (!Q->isActive())
            return;
    }
    if (tov::db::Field *f = Q->findField(field))
        editor->setText(f->asString());
    if (up)
        Q->prior();
    else
        Q->next();
}

} // namespace tov::reporttool
