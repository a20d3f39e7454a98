#pragma once
// The settings text reports read from CONFIG (most of them per computer).
#include "platform/text/CodePage.h"
#include "reports/template/DosPaging.h"
#include "reports/template/TemplateEngine.h"

#include <QString>

namespace tov::reports {

// Numbers and dates of the reports: CONFIG "Rapor Ciktisi"/"Sayi ve Tarih Bicimi" ("tr" by
// default, else a locale name such as "en_US").
TemplateLocale ReportLocale();
// The code page raw printers receive: per computer "Printer"/"DOS Çıktı Kod Sayfası", "857"
// by default ("1254" for printers set to the Windows code page).
tov::text::CodePage OemCodePage();
// What the engine needs of the session, the program and this computer for a template.
EngineSettings TemplateEngineSettings(const QString &fileName);
DosPageSettings DosPrintSettings();
LongBillSettings LongBillPrintSettings();

// "Printer" settings of this computer.
QString PrinterSetting(const QString &key, const QString &defaultValue);

} // namespace tov::reports
