#include "reporttool/SavedViews.h"

#include "platform/grid/FilterStorage.h"
#include "platform/grid/GridView.h"
#include "platform/text/IniFile.h"

#include <stdexcept>

namespace tov::reporttool {

namespace {

const QString viewSection = QStringLiteral("@View");
const QString pageSection = QStringLiteral("@PageSettings");

QString storageName(int number) { return SavedViewCaption(number) + u'/'; }

} // namespace

bool SavedViewFilled(const QByteArray &slot) { return slot.size() > 10; }

QString SavedViewCaption(int number) { return QStringLiteral("Görünüm ") + QString::number(number); }

QByteArray WriteSavedView(const tov::grid::GridView &grid, int number, const QByteArray &pageSettings)
{
    tov::text::IniFile ini = tov::text::IniFile::fromText(QStringLiteral("\r\n"));
    tov::grid::writeLayout(grid.gridLayout(), ini, storageName(number));
    ini.writeString(viewSection, QStringLiteral("Name"), SavedViewCaption(number));
    ini.writeString(viewSection, QStringLiteral("FilterActive"), grid.filterActive() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(viewSection, QStringLiteral("Filter"), tov::grid::filterToStorageText(grid.filter()));
    ini.writeString(pageSection, QStringLiteral("Data"), QString::fromLatin1(pageSettings.toBase64()));
    return ini.toText().toUtf8();
}

SavedView ReadSavedView(const QByteArray &slot, int number)
{
    const tov::text::IniFile ini = tov::text::IniFile::fromText(QString::fromUtf8(slot));
    const QString prefix = storageName(number);
    if (!ini.sections().contains(viewSection, Qt::CaseInsensitive))
        throw std::runtime_error(QStringLiteral("%1 okunamadı: kayıtlı bir görünüm değil.")
                                     .arg(SavedViewCaption(number)).toStdString());
    SavedView view;
    // The layout sections without their storage name, as the grid's own layout text.
    tov::grid::GridLayout layout;
    tov::grid::readLayout(layout, ini, prefix);
    view.layoutText = tov::grid::layoutToText(layout);
    view.filterActive = ini.readString(viewSection, QStringLiteral("FilterActive"), QStringLiteral("1")) != u"0";
    try {
        view.filter = tov::grid::filterFromStorageText(
            ini.readString(viewSection, QStringLiteral("Filter"), QStringLiteral("{\"op\":\"and\",\"items\":[]}")));
    } catch (const tov::grid::FilterError &e) {
        throw std::runtime_error(QStringLiteral("%1 okunamadı: %2").arg(SavedViewCaption(number),
                                                                       QString::fromUtf8(e.what())).toStdString());
    }
    view.pageSettings = QByteArray::fromBase64(ini.readString(pageSection, QStringLiteral("Data")).toLatin1());
    return view;
}

QByteArray ApplySavedView(tov::grid::GridView &grid, const QByteArray &slot, int number)
{
    const SavedView view = ReadSavedView(slot, number);
    grid.restoreLayout(view.layoutText);
    grid.setFilter(view.filter);
    grid.setFilterActive(view.filterActive);
    return view.pageSettings;
}

} // namespace tov::reporttool
