/*
 * Builds starting templates from a dataset's field names or a grid's columns and writes them under
 * the template path. Both functions return early when the file exists, so an edited template is
 * kept.
 */
#include "reports/DefaultLayouts.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "platform/grid/GridView.h"
#include "reports/template/TemplateFiles.h"

#include <QFileInfo>

namespace tov::reports {

void CreateDefaultRecordForm(tov::db::DataSet &DataSet, const QString &FormName)
{
    try {
        const QString path = templatePath(recordFormName(FormName));
        if (QFileInfo::exists(path))
            return;
        QStringList names;
        for (int i = 0; i < DataSet.fieldCount(); ++i)
            names << DataSet.field(i).fieldName();
        writeTemplateFile(path, defaultRecordFormLines(names));
    } catch (const std::exception &e) {
        tov::core::ShowInfo(QString::fromUtf8(e.what()));
    }
}

// Unlike the record form above, this lets exceptions from writing reach the caller.
void CreateDefaultListTemplate(const tov::grid::GridView &Grid, const QString &TemplateName, const QString &Title)
{
    const QString path = templatePath(TemplateName);
    if (QFileInfo::exists(path))
        return;
    QVector<ListColumn> columns;
    for (const tov::grid::GridColumn &c : Grid.columns()) {
        if (!c.visible)
            continue;
        const tov::grid::ValueType type = Grid.columnType(c.fieldName);
        // Booleans are flagged numeric together with integers and floats.
        const bool numeric = type == tov::grid::ValueType::Integer || type == tov::grid::ValueType::Float
                             || type == tov::grid::ValueType::Boolean;
        // A column without a caption is titled with its field name.
        columns.push_back({c.fieldName, c.caption.isEmpty() ? c.fieldName : c.caption, c.width, numeric});
    }
    // The bracketed mark is 85 characters long: 8 for "[TOVARIN", 76 spaces and the closing
    // bracket.
    writeTemplateFile(path, defaultListTemplateLines(columns, Title, tov::core::ForeignLanguage,
                                                        QStringLiteral("[TOVARIN") + QString(76, u' ') + u']'));
}

} // namespace tov::reports
