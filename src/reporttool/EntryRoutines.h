#pragma once
// How the rest of the system opens the report tool: one report by its GUID (its filter form,
// from which previews run), the definition belonging to a text-template report file, and the
// report tree on the central report database.
#include <QString>
#include <memory>

namespace tov::db {
class Connection;
}

namespace tov::reporttool {

class TTovReportDesigner;

// Loads the report and shows its filter form with the output forms. Without a data connection
// the main connection serves; a list connection other than the data connection's database
// reads the central repository. A report without SQL is told ("Raporun Sql i yok!").
void ShowReportByGuid(const QString &guid, tov::db::Connection *data = nullptr, tov::db::Connection *list = nullptr);

// The definition whose RPRNAME is the file name (without folder), from the setup database; with
// searchServer, else from the central repository, copied into the setup database first. Null
// when there is none.
std::unique_ptr<TTovReportDesigner> GetReportByRprName(const QString &fileName, bool searchServer);

// The report tool's main window on the central report database.
void OpenReportingTool();

} // namespace tov::reporttool
