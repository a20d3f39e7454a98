#include "LayoutQueries.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/tsql/Lexer.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportExpression.h"

#include <QRegularExpression>

namespace tov::reports {

using tov::report::ReportError;

bool IsReadOnlySelect(const QString &sql, QString *whyNot)
{
    namespace t = tov::db::tsql;
    auto no = [&](const QString &why) {
        if (whyNot)
            *whyNot = why;
        return false;
    };
    std::vector<t::Tok> tokens;
    try {
        tokens = t::lex(sql); // the translator's own cut: texts, names and comments end where it says
    } catch (const t::LexError &e) {
        return no(e.construct);
    }
    static const std::uint16_t writing[] = {t::kINSERT, t::kUPDATE, t::kDELETE,  t::kMERGE,  t::kDROP,  t::kALTER,  t::kCREATE,
                                            t::kTRUNCATE, t::kEXEC, t::kEXECUTE, t::kGRANT,  t::kREVOKE, t::kDENY,  t::kINTO,
                                            t::kDECLARE, t::kSET,   t::kUSE,     t::kDBCC,   t::kBACKUP, t::kRESTORE, t::kWAITFOR};
    static const QStringList writingNames = {QStringLiteral("ATTACH"),     QStringLiteral("DETACH"),        QStringLiteral("PRAGMA"),
                                             QStringLiteral("COPY"),       QStringLiteral("CALL"),          QStringLiteral("SHUTDOWN"),
                                             QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"),     QStringLiteral("OPENDATASOURCE"),
                                             QStringLiteral("XP_CMDSHELL"), QStringLiteral("SP_EXECUTESQL"), QStringLiteral("VACUUM"),
                                             QStringLiteral("REINDEX"),    QStringLiteral("BEGIN"),         QStringLiteral("COMMIT"),
                                             QStringLiteral("ROLLBACK"),   QStringLiteral("KILL")};
    // T-SQL needs no ';' between statements: a second one shows by its first word wherever it stands.
    bool first = true, ended = false;
    for (const t::Tok &tok : tokens) {
        if (ended && tok.kind != t::K::Semi)
            return no(QStringLiteral("birden çok komut"));
        if (tok.kind == t::K::Semi) {
            ended = true;
            continue;
        }
        if (tok.kind != t::K::Word)
            continue;
        if (first && tok.kw != t::kSELECT && tok.kw != t::kWITH)
            return no(QStringLiteral("SELECT ile başlamıyor"));
        first = false;
        const QString word = sql.mid(tok.pos, tok.len).toUpper();
        if (std::find(std::begin(writing), std::end(writing), tok.kw) != std::end(writing) || writingNames.contains(word))
            return no(QStringLiteral("'%1' içeriyor").arg(word));
    }
    if (first)
        return no(QStringLiteral("SELECT ile başlamıyor"));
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
    // The engine refuses any change while the statement runs (SQL Server has no such switch: the
    // check above is what holds there); every row is read before the session writes again. Inside
    // the caller's PostgreSQL transaction the switch would only reach later transactions.
    cn.ensureOpen();
    if (cn.engine() == tov::db::Engine::PostgreSQL && cn.inTransaction()) {
        ds.open();
        return;
    }
    cn.setReadOnly(true);
    try {
        ds.open();
    } catch (...) {
        try {
            cn.setReadOnly(false);
        } catch (const tov::db::DbError &) {
            cn.close(); // a session that cannot be switched back starts again
        }
        throw;
    }
    cn.setReadOnly(false);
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
