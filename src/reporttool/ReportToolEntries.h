#pragma once
// How the report tool is put in place at start-up: the windows the preview and the filter form
// open without linking them (design and browse use of the main window), the print preview and
// page setup of the report grids, the banded-report module, and the query dialog's way in.
#include <QString>

namespace tov::reporttool {

class TfReportToolDM;

// The report tool's banded-report module, made at its first use.
TfReportToolDM &ReportToolDM();

// The query dialog's "Yeni Rapor Formatı" for a report file: the filter form of the definition
// made from that file when there is one, else a new definition made from the file, opened for
// design.
void OpenRprFileInReportTool(const QString &rprPath);

// Installs the hosts above; called once at start.
void InstallReportTool();

} // namespace tov::reporttool
