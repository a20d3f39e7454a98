#include "LayoutQueries.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportExpression.h"

#include <QRegularExpression>

namespace tov::reports {

using tov::report::ReportError;

bool IsReadOnlySelect(const QString &sql, QString *whyNot)
{
    auto no = [&](const QString &why) {
        if (whyNot)
            *whyNot = why;
        return false;
    };
    // words outside comments and quotes
    QStringList words;
    bool afterEnd = false;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close && close != u']') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            if (afterEnd)
                return no(QStringLiteral("birden çok komut"));
        } else if (c.isLetter() || c == u'_' || c == u'@' || c == u'#') {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'@' || sql[j] == u'#'))
                ++j;
            if (afterEnd)
                return no(QStringLiteral("birden çok komut"));
            words << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            if (c == u';')
                afterEnd = true;
            else if (!c.isSpace() && afterEnd)
                return no(QStringLiteral("birden çok komut"));
            ++i;
        }
    }
    if (words.isEmpty() || (words.front() != u"SELECT" && words.front() != u"WITH"))
        return no(QStringLiteral("SELECT ile başlamıyor"));
    static const QStringList writing = {
        QStringLiteral("INSERT"),  QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),   QStringLiteral("MERGE"),
        QStringLiteral("DROP"),    QStringLiteral("ALTER"),    QStringLiteral("CREATE"),   QStringLiteral("TRUNCATE"),
        QStringLiteral("EXEC"),    QStringLiteral("EXECUTE"),  QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),
        QStringLiteral("INTO"),    QStringLiteral("DECLARE"),  QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"),  QStringLiteral("COPY"),     QStringLiteral("CALL"),     QStringLiteral("SHUTDOWN"),
        QStringLiteral("BACKUP"),  QStringLiteral("RESTORE"),  QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"),
        QStringLiteral("OPENDATASOURCE"), QStringLiteral("XP_CMDSHELL"), QStringLiteral("SP_EXECUTESQL"), QStringLiteral("DBCC"),
        QStringLiteral("VACUUM"),  QStringLiteral("REINDEX"),  QStringLiteral("SET"),      QStringLiteral("USE"),
    };
    for (const QString &w : words)
        if (writing.contains(w))
            return no(QStringLiteral("'%1' içeriyor").arg(w));
    return true;
}

void OpenLayoutQuery(tov::db::DataSet &ds, tov::db::Connection &cn, const QString &sql)
{
    QString why;
    if (!IsReadOnlySelect(sql, &why))
        throw ReportError(QStringLiteral("Rapor dizaynındaki SQL yalnız okuyan tek bir SELECT olmalı (%1); çalıştırılmadı.").arg(why));
    ds.close();
    ds.setConnection(&cn);
    ds.setReadsOnly(true);
    ds.setFetchBatchSize(0);
    ds.setCommandText(sql);
    cn.ensureOpen();
    switch (cn.engine()) {
    case tov::db::Engine::SQLite: {
        cn.execNative(QStringLiteral("PRAGMA query_only = ON"));
        try {
            ds.open();
        } catch (...) {
            cn.execNative(QStringLiteral("PRAGMA query_only = OFF"));
            throw;
        }
        cn.execNative(QStringLiteral("PRAGMA query_only = OFF"));
        break;
    }
    case tov::db::Engine::PostgreSQL: {
        if (cn.inTransaction()) { // inside the caller's transaction: a savepoint cannot be made read-only
            ds.open();
            break;
        }
        cn.begin();
        try {
            cn.execNative(QStringLiteral("SET TRANSACTION READ ONLY"));
            ds.open();
            ds.fetchAll();
            cn.commit();
        } catch (...) {
            try {
                cn.rollback();
            } catch (...) {
            }
            throw;
        }
        break;
    }
    default:
        ds.open();
        break;
    }
}

LinkedDetailSource::LinkedDetailSource(tov::db::DataSet &detail, tov::report::ReportDataSource *master, const QString &masterFields,
                                       const QString &detailFields)
    : detail_(detail), master_(master)
{
    const QStringList m = masterFields.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    const QStringList d = detailFields.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    if (master_ && !m.isEmpty() && !d.isEmpty())
        for (int i = 0; i < qMin(m.size(), d.size()); ++i) {
            const int mc = master_->fieldIndex(m[i].trimmed());
            tov::db::Field *df = detail_.findField(d[i].trimmed());
            if (mc < 0 || !df)
                throw ReportError(QStringLiteral("Detay bağlantısı kurulamadı: %1 = %2").arg(m[i], d[i]));
            masterCols_ << mc;
            detailCols_ << df->index();
        }
}

int LinkedDetailSource::fieldCount() const { return detail_.fieldCount(); }
QString LinkedDetailSource::fieldName(int index) const { return detail_.field(index).fieldName(); }
tov::report::FieldKind LinkedDetailSource::fieldKind(int index) const { return tov::report::DataSetSource(detail_).fieldKind(index); }

void LinkedDetailSource::first()
{
    rows_.clear();
    pos_ = 0;
    if (!detail_.isActive())
        return;
    const int count = detail_.recordCount();
    QVector<QVariant> keys;
    for (int mc : masterCols_)
        keys << master_->value(mc);
    for (int r = 0; r < count; ++r) {
        bool match = true;
        for (int k = 0; k < detailCols_.size() && match; ++k)
            match = tov::report::compareValues(detail_.valueAt(r, detailCols_[k]), keys[k]) == 0;
        if (match)
            rows_ << r;
    }
}

QVariant LinkedDetailSource::value(int field) const { return eof() ? QVariant() : detail_.valueAt(rows_[pos_], field); }

} // namespace tov::reports
