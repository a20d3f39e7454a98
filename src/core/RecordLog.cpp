#include "core/RecordLog.h"
#include "core/Connections.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"
#include "platform/ui/Clock.h"

#include <QStringList>

namespace tov::core {

void WriteLogRow(const QString &table, const QString &recordNo, const QString &operation, const QString &change)
{
    const QString o = operation.left(25);
    const QString c = QString(change).remove(u'\'').remove(u'"').left(100);
    const QString user = (FSDM ? FSDM->User : QString()).left(5) + u'(' + ComputerName().left(8) + u')';
    const QDateTime now = tov::ui::now();
    try {
        FSDM->DB.exec(QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[TABLE],[USER],ISLEM,KAYITNO,DEGISIKLIK) VALUES  (") + SqlDate(now.date()) +
                      u',' + SqlQuote(now.toString(QStringLiteral("HH:mm:ss"))) + u',' + SqlQuote(table) + u',' + SqlQuote(user) + u',' +
                      SqlQuote(o) + u',' + SqlQuote(recordNo) + u',' + SqlQuote(c) + u')');
    } catch (const tov::db::DbError &e) {
        ShowInfo(e.message());
    }
}

QString BranchCodeFilter(const QString &branchCodes)
{
    QString codes = branchCodes.trimmed();
    if (codes.isEmpty())
        return QStringLiteral(" 1=1 ");
    if (codes.startsWith(u','))
        codes.remove(0, 1);
    if (codes.endsWith(u','))
        codes.chop(1);
    QStringList literals;
    for (const QString &code : codes.split(u',', Qt::SkipEmptyParts))
        literals << SqlQuote(code);
    if (literals.isEmpty())
        return QStringLiteral(" 1=1 ");
    return QStringLiteral(" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN (") + literals.join(u',') + QStringLiteral(") )) ");
}

QString CommaListLikeFilter(const QString &commaList, const QString &field)
{
    if (commaList.isEmpty())
        return {};
    QStringList clauses;
    for (const QString &code : commaList.split(u',', Qt::SkipEmptyParts))
        clauses << u'(' + field + QStringLiteral(" LIKE ") + SqlQuote(QStringLiteral("%,") + code + QStringLiteral(",%")) + u')';
    QString out = clauses.join(QStringLiteral(" OR "));
    if (!clauses.isEmpty())
        out += QStringLiteral(" OR ");
    return out + QStringLiteral(" ISNULL(") + field + QStringLiteral(",'')=''");
}

} // namespace tov::core
