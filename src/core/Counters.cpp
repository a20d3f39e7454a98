/*
 * Hands out numbers from named counters kept in a database table. NextCounter gives the
 * description from CounterTable to the connection's dialect, which delivers the number.
 * EnsureCounterProcedure installs the text of CounterProcedureBody under a procedure name that
 * must match the one in CounterTable.
 */
#include "core/Counters.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SchemaUpkeep.h"

namespace tov::core {

const tov::db::CounterStore &CounterTable()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const tov::db::CounterStore store{QStringLiteral("SAYACLAR"), QStringLiteral("TABLENAME"), QStringLiteral("SIRANO"),
                                             QStringLiteral("SPREADID2")};
    return store;
}

// The UPDATE takes the old SIRANO and advances it in one statement: a stored 7 yields 7 and leaves
// 8. @NEWID stays NULL when the row is missing or holds NULL, which is why a DELETE precedes each
// INSERT. Counting then starts at 1, or after the column's highest value when @FIELDNAME is given
// and @TNAME exists: 41 yields 42 and stores 43.
QString CounterProcedureBody()
{
    // One transaction with an application lock per counter name: the counter row may not exist
    // yet, so two stations must not both decide to create it.
    return QStringLiteral(
        "@TNAME nvarchar(255),@FIELDNAME NVARCHAR(50) = '' , @NEWID int OUTPUT\r\n"
        "AS\r\n"
        "BEGIN\r\n"
        "  SET NOCOUNT ON\r\n"
        "  BEGIN TRANSACTION\r\n"
        "  EXEC sp_getapplock @Resource = @TNAME, @LockMode = 'Exclusive', @LockOwner = 'Transaction'\r\n"
        "  SET @NEWID = NULL\r\n"
        "  UPDATE SAYACLAR SET @NEWID = SIRANO, SIRANO = SIRANO + 1 WHERE TABLENAME = @TNAME\r\n"
        "  IF @NEWID IS NULL\r\n"
        "  BEGIN\r\n"
        "    IF ISNULL(@FIELDNAME, '') = '' OR OBJECT_ID(@TNAME) IS NULL\r\n"
        "    BEGIN\r\n"
        "      SET @NEWID = 1\r\n"
        "      DELETE FROM SAYACLAR WHERE TABLENAME = @TNAME\r\n"
        "      INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES (@TNAME, 2)\r\n"
        "    END\r\n"
        "    ELSE\r\n"
        "    BEGIN\r\n"
        "      DECLARE @SQL NVARCHAR(4000)\r\n"
        "      SET @SQL = N'SELECT @MAXID = ISNULL(MAX(' + QUOTENAME(@FIELDNAME) + N'), 0) + 1 FROM ' + QUOTENAME(@TNAME)\r\n"
        "      EXEC sp_executesql @SQL, N'@MAXID INT OUTPUT', @MAXID = @NEWID OUTPUT\r\n"
        "      DELETE FROM SAYACLAR WHERE TABLENAME = @TNAME\r\n"
        "      INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES (@TNAME, @NEWID + 1)\r\n"
        "    END\r\n"
        "  END\r\n"
        "  COMMIT TRANSACTION\r\n"
        "END\r\n");
}

void EnsureCounterProcedure(tov::db::Connection *connection, const QString &connectionName)
{
    // The body starts at the parameter list, so the procedure name travels separately.
    EnsureProcedure(QStringLiteral("2 ") + connectionName, QStringLiteral("SPREADID2"), CounterProcedureBody(), false, true, connection);
}

qint64 NextCounter(const QString &name, tov::db::Connection *connection)
{
    // Without a connection argument, FSDM must already exist.
    tov::db::Connection &c = connection ? *connection : FSDM->DB;
    try {
        return c.dialect().nextId(CounterTable(), name, QString());
    } catch (const tov::db::DbError &e) {
        // Reported here and then rethrown, so the caller cannot go on without a number.
        ReportError(QStringLiteral("Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.(") + e.message() + u')');
        throw;
    }
}

} // namespace tov::core
