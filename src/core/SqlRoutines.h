#pragma once
// SQL literals and the shared statement routines. All SQL of the program is composed as text:
// texts only through SqlQuote, dates through the date routines, numbers through typed conversion.
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

class QObject;

namespace tov::core {

// Literals in the form of the main connection's engine (SQL Server's forms unchanged).
QString SqlQuote(const QString &text);
QString SqlDateTime(const QDateTime &moment);
QString SqlDate(const QDate &date);
QString SqlDate(const QDateTime &moment);
QString SqlProgramDate();
QString SqlTime(const QString &format, const QTime &time);
QString FloatToSqlText(double number);

// Key form of texts: trimmed, Turkish letters to ASCII, '&' removed, ASCII upper case.
QString AsciiUpper(const QString &text);
// "dd.mm.yyyy" -> date; throws std::invalid_argument when it does not convert.
QDate DmyTextToDate(const QString &text);
bool HasPublishedProperty(const QObject *component, const char *name);
QString SystemLanguageName();
bool IsTurkishSystem();
// Whether the program's fixed texts (login captions and messages, the database dialog) are
// Turkish: they follow the session's language, which is Turkish until another is chosen, not the
// computer's (a Turkish clerk on a computer set up in English still reads Turkish).
bool SessionIsTurkish();

// True when the text is opened rather than executed: "SELECT" (upper case) found and its first
// occurrence starts within the first three characters.
bool IsSelectText(const QString &sql);

// Fresh statements owned by the caller; they raise on failure.
std::unique_ptr<tov::db::DataSet> OpenSql(const QString &sql, tov::db::Connection *connection = nullptr);
int ExecSql(const QString &sql, tov::db::Connection *connection = nullptr);

// Shared-query routines; a SELECT's result stays in the named shared query of FSDM.
void RunSql(const QString &sql, tov::db::Connection *connection = nullptr);
void RunSqlL(const QString &sql, tov::db::Connection *connection = nullptr);
void RunSqlQuiet(const QString &sql, tov::db::Connection *connection = nullptr);
void RunSqlQ2(const QString &sql);
void RunSqlQ3(const QString &sql);
void RunSqlQ5(const QString &sql);
void RunSqlQ6(const QString &sql);
bool OpenReportQuery(const QString &sql);
bool OpenReportDateQuery(const QString &sql);
bool TryOpenReportQuery(const QString &sql);
// Opens into the caller's dataset (a new one owned by FSDM when dataSet is null).
bool OpenSqlInto(tov::db::DataSet *&dataSet, const QString &sql, tov::db::Connection *connection = nullptr);

QString SqlLookup(const QString &sql, tov::db::Connection *connection = nullptr);
QDateTime SqlLookupDate(const QString &sql, tov::db::Connection *connection = nullptr);
int SqlLookupInt(const QString &sql);

// "Raporlar"/"Zaman Asimi Suresi" in seconds; throws std::invalid_argument for a non-number.
int QueryTimeoutSeconds();

} // namespace tov::core
