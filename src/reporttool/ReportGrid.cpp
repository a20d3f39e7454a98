#include "reporttool/ReportGrid.h"

#include "StdForms/StdDev.h"
#include "core/Messages.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlSplice.h"
#include "platform/db/TSqlTranslator.h"
#include "platform/text/IniFile.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"
#include "reporttool/ReportPrintLink.h"

#include <QIdentityProxyModel>
#include <algorithm>

namespace tov::reporttool {

using tov::db::DataSet;
using tov::db::DataSetModel;
using tov::grid::GridColumn;
using tov::grid::GridLayout;
using tov::grid::GridView;
using tov::grid::SummaryKind;
using tov::grid::SummaryPosition;

// Between the data source and the grid: tells the grid each column's field name and type (the
// source's headers carry the display labels), and shows lookup columns by their list fields.
class ReportGridView::LookupModel : public QIdentityProxyModel {
public:
    DataSetModel *source = nullptr;
    struct Lookup {
        QPointer<DataSetModel> list;
        QHash<QString, QString> texts; // key value as text -> list fields' text
    };
    QHash<QString, Lookup> lookups; // folded field name -> lookup
    QHash<int, QString> lookupColumns; // source column -> folded field name

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && (role == tov::grid::FieldNameRole || role == tov::grid::FieldTypeRole)) {
            DataSet *ds = source ? source->dataSet() : nullptr;
            if (!ds || section < 0 || section >= ds->fieldCount())
                return {};
            const tov::db::Field &f = ds->field(section);
            return role == tov::grid::FieldNameRole ? QVariant(f.fieldName()) : QVariant(tov::stdforms::FieldMetaType(f.dataType()));
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant v = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || lookupColumns.isEmpty() || !index.isValid())
            return v;
        const auto col = lookupColumns.constFind(index.column());
        if (col == lookupColumns.constEnd() || v.isNull())
            return v;
        const auto l = lookups.constFind(*col);
        if (l == lookups.constEnd())
            return v;
        const auto t = l->texts.constFind(v.toString());
        return t == l->texts.constEnd() ? v : QVariant(*t);
    }
    void rebuild(const GridLayout &layout)
    {
        lookupColumns.clear();
        DataSet *ds = source ? source->dataSet() : nullptr;
        for (auto it = lookups.begin(); it != lookups.end(); ++it) {
            it->texts.clear();
            const int i = layout.indexOf(it.key());
            DataSet *list = it->list ? it->list->dataSet() : nullptr;
            if (i < 0 || !list || !list->isActive())
                continue;
            const GridColumn &c = layout.columns[i];
            tov::db::Field *key = list->findField(c.keyFieldNames.section(u';', 0, 0).trimmed());
            QVector<tov::db::Field *> shown;
            for (const QString &n : c.listFieldNames.split(u';', Qt::SkipEmptyParts))
                if (tov::db::Field *f = list->findField(n.trimmed()))
                    shown << f;
            if (!key || shown.isEmpty())
                continue;
            list->fetchAll();
            const auto at = list->bookmark();
            for (list->first(); !list->eof(); list->next()) {
                QStringList parts;
                for (tov::db::Field *f : shown)
                    parts << f->asString();
                it->texts.insert(key->asString(), parts.join(u' '));
            }
            if (list->bookmarkValid(at))
                list->gotoBookmark(at);
            if (ds)
                if (tov::db::Field *f = ds->findField(c.fieldName))
                    lookupColumns.insert(f->index(), it.key());
        }
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    }
};

ReportGridView::ReportGridView(Kind kind, QWidget *parent) : GridView(parent), kind_(kind), lookup_(std::make_unique<LookupModel>())
{
    setServerMode(kind == Kind::ServerMode);
    // A result opened again may bring its fields in another order: the lookup columns follow.
    connect(lookup_.get(), &QAbstractItemModel::modelReset, this, [this] {
        if (!lookup_->lookups.isEmpty())
            lookup_->rebuild(gridLayout());
    });
}

ReportGridView::~ReportGridView()
{
    setModel(nullptr);
    lookup_.reset();
}

void ReportGridView::bindModel()
{
    lookup_->source = source_;
    lookup_->setSourceModel(source_);
    setModel(source_ ? lookup_.get() : nullptr);
}

void ReportGridView::setDataSource(DataSetModel *source)
{
    if (source == source_)
        return;
    source_ = source;
    bindModel();
}

void ReportGridView::detach()
{
    setModel(nullptr);
    lookup_->setSourceModel(nullptr);
    lookup_->source = nullptr;
    source_ = nullptr;
    ownSource_.reset();
}

void ReportGridView::setLookupSource(const QString &fieldName, DataSetModel *source)
{
    const QString key = tov::grid::foldFieldName(fieldName);
    if (source)
        lookup_->lookups[key].list = source;
    else
        lookup_->lookups.remove(key);
    refreshLookups();
}

DataSetModel *ReportGridView::lookupSource(const QString &fieldName) const
{
    const auto it = lookup_->lookups.constFind(tov::grid::foldFieldName(fieldName));
    return it == lookup_->lookups.constEnd() ? nullptr : it->list.data();
}

void ReportGridView::refreshLookups() { lookup_->rebuild(gridLayout()); }

// ---------------------------------------------------------------------------------------------

QString ColumnComponentName(const QString &fieldName)
{
    QString name = QStringLiteral("TcxGrid");
    for (const QChar c : fieldName)
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' ? c.toUpper() : u'_';
    return name;
}

QString FieldOfComponentName(const GridView &View, const QString &componentName)
{
    for (const GridColumn &c : View.columns())
        if (ColumnComponentName(c.fieldName) == componentName)
            return c.fieldName;
    return {};
}

ReportGridView *CreateEmptyServerModeView(QWidget *Owner) { return new ReportGridView(ReportGridView::Kind::ServerMode, Owner); }

ReportGridView *CreateServerModeView(QWidget *Owner, DataSetModel *DataSource)
{
    auto *v = CreateEmptyServerModeView(Owner);
    v->setDataSource(DataSource);
    return v;
}

ReportGridView *CreateDbView(QWidget *Owner, DataSet *Query)
{
    auto *v = new ReportGridView(ReportGridView::Kind::Db, Owner);
    v->ownSource_ = std::make_unique<DataSetModel>(Query);
    v->source_ = v->ownSource_.get();
    v->bindModel();
    return v;
}

void FreeGridView(ReportGridView *&View)
{
    if (!View)
        return;
    View->detach();
    delete View;
    View = nullptr;
}

QString BuildSortClause(const GridView &View)
{
    QVector<const GridColumn *> sorted;
    for (const GridColumn &c : View.columns())
        if (c.sortOrder != tov::grid::SortOrder::None)
            sorted << &c;
    std::stable_sort(sorted.begin(), sorted.end(), [](const GridColumn *a, const GridColumn *b) { return a->sortIndex < b->sortIndex; });
    QString text;
    for (const GridColumn *c : sorted) {
        text += c->fieldName;
        if (c->sortOrder == tov::grid::SortOrder::Descending)
            text += QStringLiteral(" DESC ");
        text += u',';
    }
    text.chop(1);
    return text;
}

void AddMissingColumns(ReportGridView &View)
{
    DataSet *ds = View.dataSet();
    if (!ds)
        return;
    GridLayout layout = View.gridLayout();
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const tov::db::Field &f = ds->field(i);
        if (layout.indexOf(f.fieldName()) >= 0)
            continue;
        GridColumn c;
        c.fieldName = f.fieldName();
        c.caption = View.dataSource()->displayLabel(f.fieldName());
        c.visible = f.isVisible();
        c.id = layout.nextId();
        layout.columns.push_back(c);
    }
    if (ds->isActive())
        for (int i = int(layout.columns.size()) - 1; i >= 0; --i)
            if (!ds->findField(layout.columns[i].fieldName))
                layout.columns.removeAt(i);
    View.setGridLayout(layout);
}

bool IsKnownPropertiesClass(const QString &className)
{
    static const QStringList known{
        QStringLiteral("TcxLookupComboBoxProperties"), QStringLiteral("TcxDateEditProperties"),
        QStringLiteral("TcxCheckBoxProperties"),       QStringLiteral("TcxCurrencyEditProperties"),
        QStringLiteral("TcxTextEditProperties"),       QStringLiteral("TcxCalcEditProperties"),
        QStringLiteral("TcxSpinEditProperties"),       QStringLiteral("TcxMemoProperties"),
        QStringLiteral("TcxMaskEditProperties"),       QStringLiteral("TcxComboBoxProperties"),
        QStringLiteral("TcxImageComboBoxProperties"),  QStringLiteral("TcxTimeEditProperties"),
        QStringLiteral("TcxButtonEditProperties"),     QStringLiteral("TcxHyperLinkEditProperties"),
        QStringLiteral("TcxProgressBarProperties"),    QStringLiteral("TcxBlobEditProperties"),
        QStringLiteral("TcxImageProperties"),          QStringLiteral("TcxLabelProperties"),
    };
    return known.contains(className, Qt::CaseInsensitive);
}

void LoadGridDesign(GridView *View, TTovReportDesigner &Designer)
{
    if (!View || Designer.GridDesign().isEmpty())
        return;
    Designer.SummaryItems.clear();
    QString text = QString::fromUtf8(Designer.GridDesign());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const tov::text::IniFile ini = tov::text::IniFile::fromText(text);
    GridLayout layout = View->gridLayout();
    auto setDefault = [](QVector<TTovReportDesigner::DefaultValue> &list, const QString &field, const QString &expression) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (tov::grid::foldFieldName(list[i].fieldName) == tov::grid::foldFieldName(field)) {
                list[i].expression = expression;
                return;
            }
        list.append({field, expression});
    };
    for (const QString &section : ini.sections()) {
        try {
            const QString properties = ini.readString(section, QStringLiteral("Properties"));
            if (!properties.isEmpty() && !IsKnownPropertiesClass(properties))
                throw std::runtime_error("unknown editor properties");
            // One section at a time, so a bad one stops the reading where it is.
            tov::text::IniFile one;
            for (const QString &key : ini.keys(section))
                one.writeString(section, key, ini.readString(section, key));
            tov::grid::readLayout(layout, one);
            const int i = layout.indexOf(section);
            if (i < 0)
                throw std::runtime_error("column not made");
            const GridColumn &c = layout.columns[i];
            setDefault(Designer.FDefaultValues, c.fieldName, c.defaultValue1);
            setDefault(Designer.FDefaultValues2, c.fieldName, c.defaultValue2);
            for (int p = 0; p < 3; ++p) {
                const tov::grid::Summary &s = c.summaries[size_t(p)];
                if (s.kind != SummaryKind::None)
                    Designer.SummaryItems << TTovGridSumItem::CreateItem(ColumnComponentName(c.fieldName), s.format, int(s.kind), p);
            }
        } catch (const tov::ui::SilentAbort &) {
            throw;
        } catch (const std::exception &) {
            View->setGridLayout(layout);
            tov::core::ShowInfo(QStringLiteral("Grid tasarım okunurken hata oluştu.\r   Alan : ") + section);
            return;
        }
    }
    View->setGridLayout(layout);
}

void SaveGridDesign(GridView *View, TTovReportDesigner &Designer)
{
    if (!View || View->columns().isEmpty())
        return;
    GridLayout layout = View->gridLayout();
    // The summaries written are the definition's items, not what the view shows.
    for (GridColumn &c : layout.columns) {
        c.summaries = {};
        const QString name = ColumnComponentName(c.fieldName);
        for (const TTovGridSumItem &item : Designer.SummaryItems)
            if (item.ColumnName == name && item.Position >= 0 && item.Position <= 2 && item.Kind >= 0 && item.Kind <= 5)
                c.summaries[size_t(item.Position)] = {SummaryKind(item.Kind), item.Format};
    }
    Designer.GridDesign() = QByteArray("\xEF\xBB\xBF") + tov::grid::layoutToText(layout).toUtf8();
}

void LoadPageDesign(ReportPrintLink &ComponentPrinter, const TTovReportDesigner &Designer)
{
    if (Designer.PreviewDesign().size() <= MinDesignBytes)
        return;
    try {
        ComponentPrinter.fromDesign(Designer.PreviewDesign());
    } catch (const std::exception &) {
        // A page design that cannot be read leaves the page setup as it was.
    }
}

void PrepareLookupColumns(ReportGridView &View, TTovReportDesigner &Designer)
{
    const QVector<GridColumn> columns = View.columns();
    for (int i = int(columns.size()) - 1; i >= 0; --i)
        if (!columns[i].alternateCaption.isEmpty() && columns[i].properties == u"TcxLookupComboBoxProperties")
            BuildLookupDataset(View, columns[i].fieldName, Designer);
}

void BuildLookupDataset(ReportGridView &View, const QString &fieldName, TTovReportDesigner &Designer)
{
    const GridColumn *c = View.column(fieldName);
    if (!c)
        return;
    DataSet *q = nullptr;
    DataSetModel *ds = nullptr;
    Designer.CreateDataset(q, ds, c->fieldName + u'_' + QString::number(c->id));
    const QString keys = c->keyFieldNames.trimmed(), list = c->listFieldNames.trimmed();
    const QString fields = !keys.isEmpty() && !list.isEmpty() ? keys + u',' + list : QStringLiteral("*");
    const QString hint = c->alternateCaption;
    const QString sql = hint.toUpper().contains(QStringLiteral("SELECT")) ? hint : QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + hint;
    q->setCommandText(sql);
    if (Designer.Cnn() && ExecSqlQuiet(sql, *Designer.Cnn()))
        q->open();
    else
        tov::core::ShowInfo(c->caption + QStringLiteral(" için oluşturulan SQL hatalı.\r\r") + sql);
    View.setLookupSource(c->fieldName, ds);
}

void CheckReportSql(const QString &Sql, const tov::db::Connection &Connection)
{
    if (Connection.engine() != tov::db::Engine::SqlServer && !Sql.trimmed().isEmpty())
        tov::db::TSqlTranslator::translate(Sql, Connection.engine());
}

QStringList GetSqlFieldList(const QString &Sql, tov::db::Connection &Connection)
{
    tov::db::Query q = Connection.query(QStringLiteral("--- Field listesini getir toplam 1 kayıt\r") + Sql);
    QStringList names;
    for (const tov::db::ColumnInfo &c : q.columns())
        names << c.name;
    return names;
}

bool ExecSqlQuiet(const QString &Sql, tov::db::Connection &Connection)
{
    try {
        tov::db::Query q = Connection.query(Sql);
        return true;
    } catch (const tov::ui::SilentAbort &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

void NewGuid(QUuid &Guid)
{
    const QUuid id = QUuid::createUuid();
    if (!id.isNull())
        Guid = id;
}

QString ApplyFilterToSql(const QString &Sql, ReportFilterFrame *FilterFrame)
{
    const QString where = FilterFrame ? FilterFrame->GetWhere() : QString();
    if (where.isEmpty())
        return Sql;
    // A script keeps its statements before the query it shows; only that query is wrapped.
    return tov::db::wrapResultQuery(Sql, [&](const QString &query) {
        return QStringLiteral("SELECT TOP 100 PERCENT * FROM (%1) T WHERE %2 ").arg(query, where);
    });
}

QString WrapOrderBy(const QString &Sql, const QString &Order)
{
    if (Order.isEmpty())
        return Sql;
    return tov::db::wrapResultQuery(
        Sql, [&](const QString &query) { return QStringLiteral("SELECT TOP 100 PERCENT * FROM (") + query + QStringLiteral(") T ORDER BY ") + Order; });
}

void ApplySummaryItems(GridView &View, const TTovReportDesigner &Designer)
{
    for (const TTovGridSumItem &item : Designer.SummaryItems) {
        if (item.Kind == 0 || item.Kind < 0 || item.Kind > 5 || item.Position < 0 || item.Position > 2)
            continue;
        const QString field = FieldOfComponentName(View, item.ColumnName);
        if (field.isEmpty())
            continue;
        const SummaryPosition position = SummaryPosition(item.Position);
        if (View.column(field)->summary(position).kind != SummaryKind(item.Kind))
            View.setColumnSummary(field, position, SummaryKind(item.Kind), item.Format);
    }
}

QString CaptionFromFieldName(const QString &name)
{
    QString s = name.toLower();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool starts = i == 0 || s[i - 1] == u' ' || s[i - 1] == u'_';
        if (starts && s[i] >= u'a' && s[i] <= u'z')
            s[i] = QChar(s[i].unicode() - 32);
    }
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u'_')
            s[i] = u' ';
    return s;
}

void CaptionsFromFieldNames(DataSetModel &Source)
{
    DataSet *ds = Source.dataSet();
    if (!ds)
        return;
    for (int i = 0; i < ds->fieldCount(); ++i)
        Source.setDisplayLabel(ds->field(i).fieldName(), CaptionFromFieldName(ds->field(i).fieldName()));
}

void PrettifyColumnCaptions(GridView &View)
{
    for (const GridColumn &c : QVector<GridColumn>(View.columns()))
        if (!c.caption.isEmpty() && c.caption == c.fieldName)
            View.setColumnCaption(c.fieldName, CaptionFromFieldName(c.caption));
}

} // namespace tov::reporttool
