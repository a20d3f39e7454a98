#pragma once
// The report library's side of the older standard form: its text-template and banded prints,
// layouts, workbook export, print-form and column choosers and the template designer.

namespace tov::reports {

// Installs the older standard form's report hooks and registers the choosers it opens by name
// ("TFLCTuru", "TFKolonD"); the program entry calls it once.
void InstallStdAdoReports();

} // namespace tov::reports
