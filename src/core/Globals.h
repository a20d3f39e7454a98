#pragma once
// Process-wide values of the shared data module: one copy per process, texts empty and numbers
// 0 until the program entry, the start-up sequence, the connection settings or the login set them.
#include <QDateTime>
#include "platform/db/Engine.h"

#include <QString>


namespace tov::core {

// Program entry.
inline QString ConfigProgName;     // PROGNAME of this program's CONFIG rows ("HOTEL")
inline QString ProgramIniSection;  // settings file section of the Access-era database file ("Hotel")
inline QString ProductCaption;     // version text of the status line ("Tovarin v4")
inline int ModuleNo = 0;           // the family member this program is (1: front office)

// Start-up sequence.
inline int StartupRandom = 0;
inline QString OverrideConnectionString;
inline QString SelectedCompanyDb;
inline QString OwnInstanceName;
inline QString RprFolder, Fr3Folder, FrfFolder;
inline QString ListRecordLimit;
inline int UserLevel = 0;
inline QString RightsFormColumn;
inline QString WindowsUserName;
inline QString LocalHostName, LocalIpAddress;
inline int ListOutputType = 0;
inline bool ShowParamsOnScreen = false;
inline QString UserMenuFile;
inline QString LocalCurrencyCode, MainCurrency;
inline QString LanguageCode;
inline bool ForeignLanguage = false;
inline QString UserFolder;
inline QString CurrentHotelName;
inline QString ReportTitleLine2;
inline bool ShowReportSqlWithFilters = false;
inline QString NoRightsMessage;
inline bool FormRightsActive = false;
inline bool ParamCacheOn = false;
inline bool RecordLogActive = false;
inline bool CaptionRecordMode = false;
inline bool TrialBalanceByDifference = false;
inline bool ScreenOutputReadOnly = false;
inline bool MdiMode = false;
inline bool SlowSqlLogOn = false;
inline int SlowSqlSeconds = 0;
inline bool SolarCalendarOn = false;
inline bool DebugMemoOn = false;
inline int EInvoiceMode = 0;

// Connection settings.
inline bool SqlServerMode = true;  // always: there is no Access mode
inline tov::db::Engine MainEngine = tov::db::Engine::SQLite; // engine of the main connection settings
inline QString SqlServerName, SqlLoginName, SqlPassword, PasswordClause;
inline QString ConfiguredDatabase;
inline QString CurrentDatabaseName;
inline bool NightAuditDate = false;

// Set and read by later screens.
inline QString UserBranchCodes, CurrentBranchId, CurrentBranchCode, BranchCondition;
inline QString RightsTargetForm, SelectedValue, EditorTableName, OptionsSection;
inline QDateTime DefaultRangeStart, DefaultRangeEnd;
inline QString CurrentReportFile, ReportConditions, ReportTitle, PageHeaderLine1, PageHeaderLine2;
inline int ActivePeriodMonth = 0, ActivePeriodYear = 0, ActiveFirmId = 0;

} // namespace tov::core
