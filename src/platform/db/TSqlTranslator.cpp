/*
 * Turns a T-SQL text into a script of steps for the target engine and shares finished scripts
 * through a process-wide cache. translate looks up text, engine and parameter types together, and
 * on a miss calls translateUncached, which splits the text into batches for SQL Server and runs
 * the translator for the other engines. translateStatement builds on translate and accepts a
 * single plain statement. The list of database names has its own mutex, and replacing it empties
 * the cache.
 */
#include "platform/db/TSqlTranslator.h"
#include "platform/db/DbError.h"
#include "platform/db/tsql/Translator.h"
#include "platform/db/tsql/Batches.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

// The translator's stages live under tsql/ (see tsql/Translator.h); this file holds the public
// entry points and the cache of translated texts.

namespace tov::db {

namespace {

// Skips white space and leading -- comments, then looks at the first word. For "-- list", a line
// break and "select 1", the inner loop stops at the line break, the outer one steps over it, and
// "select" matches without regard to case. WITH counts because a common table expression usually
// leads to a SELECT.
bool startsWithSelect(const QString &tsql)
{
    int i = 0;
    const int n = int(tsql.size());
    while (i < n) {
        if (tsql[i].isSpace()) {
            ++i;
        } else if (tsql[i] == u'-' && i + 1 < n && tsql[i + 1] == u'-') {
            while (i < n && tsql[i] != u'\n' && tsql[i] != u'\r')
                ++i;
        } else {
            break;
        }
    }
    return tsql.mid(i, 6).compare(u"SELECT", Qt::CaseInsensitive) == 0 || tsql.mid(i, 4).compare(u"WITH", Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- cache

struct CacheKey {
    QString text;
    int engine;
    ParameterTypes types;
    // The cheap engine comparison comes first. The types must take part: the same text with a
    // parameter beyond int gets a translation of its own.
    bool operator==(const CacheKey &o) const { return engine == o.engine && text == o.text && types == o.types; }
};
struct CacheKeyHash {
    size_t operator()(const CacheKey &k) const
    {
        // The engine is the seed, so one text hashes differently for each engine. Most statements
        // have no specially typed parameters and stop at this hash.
        const size_t h = size_t(qHash(k.text, size_t(k.engine)));
        if (k.types.bigints.isEmpty() && k.types.floats.isEmpty() && k.types.blanks.isEmpty())
            return h;
        size_t seed = size_t(qHashRange(k.types.bigints.begin(), k.types.bigints.end(), h));
        // Changing the seed between the lists makes place 0 among the bigints hash differently
        // from place 0 among the floats. A collision would cost time only, since operator==
        // decides.
        seed = size_t(qHashRange(k.types.floats.begin(), k.types.floats.end(), seed ^ 0x9e3779b9u));
        return size_t(qHashRange(k.types.blanks.begin(), k.types.blanks.end(), seed ^ 0x7f4a7c15u));
    }
};

// Statement texts carry literal values, so a long session meets many of them once: the cache
// is emptied when it grows past this. A script handed out is shared, so emptying the cache
// never pulls it from under a caller.
constexpr size_t kCacheLimit = 20000;

struct Cache {
    QMutex mutex;
    std::unordered_map<CacheKey, std::shared_ptr<const SqlScript>, CacheKeyHash> map;
};

Cache &cache()
{
    // Built on first use, which C++ guarantees happens once even when several threads arrive
    // together.
    static Cache c;
    return c;
}

} // namespace

// Records places, not values, so calls whose parameters fall in the same classes share one
// translation. 2147483647 is not listed, 2147483648 is a bigint, 2.5 is a float, and 2.0 is not
// listed because it has no fraction. The loop runs upward, which keeps each list ascending, as
// comparing and hashing the lists need.
ParameterTypes TSqlTranslator::parameterTypes(const QVariantList &params)
{
    ParameterTypes types;
    for (qsizetype k = 0; k < params.size(); ++k) {
        const QVariant &v = params[k];
        switch (v.typeId()) {
        case QMetaType::LongLong: {
            const qlonglong n = v.toLongLong();
            if (n < -2147483648LL || n > 2147483647LL)
                types.bigints << int(k);
            break;
        }
        case QMetaType::ULongLong:
            if (v.toULongLong() > 2147483647ULL)
                types.bigints << int(k);
            break;
        case QMetaType::UInt:
            if (v.toUInt() > 2147483647U)
                types.bigints << int(k);
            break;
        case QMetaType::Double: case QMetaType::Float: {
            const double d = v.toDouble();
            if (std::isfinite(d) && d != std::trunc(d))
                types.floats << int(k);
            break;
        }
        case QMetaType::QString: {
            const QString t = v.toString();
            // all_of is true for an empty range, so an empty text counts as blanks too.
            if (std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' '; }))
                types.blanks << int(k);
            break;
        }
        default: break;
        }
    }
    return types;
}

SqlScript TSqlTranslator::translateUncached(const QString &tsql, Engine target, const ParameterTypes &types)
{
    if (target == Engine::SqlServer) {
        // The text is the server's own, one step a batch: the server does not know GO.
        SqlScript script;
        for (tsql::Batch &batch : tsql::splitBatches(tsql)) {
            SqlStep step;
            // Must be read before the next line moves the text out of the batch.
            step.returnsRows = startsWithSelect(batch.text);
            step.sql = std::move(batch.text);
            step.repeat = batch.repeat;
            script.append(std::move(step));
        }
        // A text that yields no batches still becomes one step holding the text as given, so a SQL
        // Server script is never empty.
        if (script.isEmpty()) {
            script.append(SqlStep());
            script.back().sql = tsql;
        }
        return script;
    }
    tsql::Translator tr(tsql, target);
    SqlScript script = tr.runAll(types);
    if (script.isEmpty())
        throw DbError(ErrorKind::Untranslatable, QStringLiteral("T-SQL %1 için çevrilemedi: boş komut").arg(engineName(target)),
                      QString(), tsql);
    return script;
}

std::shared_ptr<const SqlScript> TSqlTranslator::translate(const QString &tsql, Engine target, const ParameterTypes &types)
{
    Cache &c = cache();
    CacheKey key{tsql, int(target), types};
    {
        // The lock covers the lookup and later the insertion, not the translation between them, so
        // a slow text does not hold up other threads. Two threads may therefore translate the same
        // text at once; emplace keeps the first script and the second caller uses its own. A
        // translation that throws leaves nothing in the cache.
        QMutexLocker lock(&c.mutex);
        const auto it = c.map.find(key);
        if (it != c.map.end())
            return it->second;
    }
    auto script = std::make_shared<const SqlScript>(translateUncached(tsql, target, types));
    {
        QMutexLocker lock(&c.mutex);
        // With 20000 entries kept, the next new text empties the map and becomes its one entry.
        if (c.map.size() >= kCacheLimit)
            c.map.clear();
        c.map.emplace(std::move(key), script);
    }
    return script;
}

QString TSqlTranslator::translateStatement(const QString &tsql, Engine target)
{
    if (target == Engine::SqlServer)
        return tsql;
    const std::shared_ptr<const SqlScript> shared = translate(tsql, target);
    const SqlScript &script = *shared;
    // The caller receives bare text, so a condition, a second step or a list of binds would be
    // lost; each is refused instead.
    if (script.size() != 1 || script[0].kind != SqlStep::Kind::Statement || !script[0].binds.isEmpty())
        throw DbError(ErrorKind::Untranslatable,
                      QStringLiteral("T-SQL %1 için çevrilemedi: tek bir komut bekleniyordu").arg(engineName(target)), QString(), tsql);
    // Here the INTO table has to go back into the text, because no connection will make it from
    // the step. All three parts go to one arg call, which replaces them in a single pass, so a %1
    // inside the SQL stays as written.
    if (!script[0].intoTable.isEmpty())
        return QStringLiteral("CREATE %1TABLE %2 AS %3").arg(script[0].intoTemp ? QStringLiteral("TEMP ") : QString(), script[0].intoTable, script[0].sql);
    return script[0].sql;
}

void TSqlTranslator::clearCache()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.map.clear();
}

namespace {

struct DatabaseNames {
    QMutex mutex;
    QStringList names;
};

DatabaseNames &databaseNames()
{
    static DatabaseNames d;
    return d;
}

} // namespace

void TSqlTranslator::setDatabaseNames(const QStringList &names)
{
    {
        // The inner block releases this mutex before clearCache takes the cache's, so the two are
        // not held together here.
        DatabaseNames &d = databaseNames();
        QMutexLocker lock(&d.mutex);
        d.names = names;
    }
    // Translations made before may have refused or accepted a name by the old list.
    clearCache();
}

bool TSqlTranslator::isDatabaseName(const QString &name)
{
    DatabaseNames &d = databaseNames();
    QMutexLocker lock(&d.mutex);
    return d.names.contains(name, Qt::CaseInsensitive);
}

} // namespace tov::db
