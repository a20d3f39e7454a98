/*
 * Turns an ADO-style text into an ordered list of key and value pairs, answers lookups on it and
 * writes it back as text. Keys keep the spelling they were first given, while every comparison
 * goes through canonicalKey, so reading, replacing and removing accept any of the synonyms. parse
 * fills the list through set and then settles the engine from the finished pairs; a later set or
 * remove leaves that engine as it was. Text written by toString is quoted by the same rules that
 * parse reads.
 */
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

namespace tov::db {

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite: return QStringLiteral("SQLite");
    case Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    case Engine::SqlServer: return QStringLiteral("SQL Server");
    }
    return {};
}

namespace {

// Several spellings name one thing in ADO strings.
QString canonicalKey(const QString &key)
{
    const QString k = key.trimmed().toLower();
    if (k == u"initial catalog" || k == u"database")
        return QStringLiteral("database");
    if (k == u"data source" || k == u"server" || k == u"address" || k == u"addr" || k == u"host")
        return QStringLiteral("server");
    if (k == u"user id" || k == u"uid" || k == u"user" || k == u"username")
        return QStringLiteral("user id");
    if (k == u"password" || k == u"pwd")
        return QStringLiteral("password");
    return k;
}

// A non-blank Engine value decides alone: with Engine=SQLite the provider is not even looked at.
// Without one the provider decides, and when both are blank the text is taken for SQL Server.
Engine engineFromText(const QString &engineValue, const QString &provider)
{
    const QString e = engineValue.trimmed().toLower();
    if (!e.isEmpty()) {
        if (e == u"sqlite" || e == u"sqlite3")
            return Engine::SQLite;
        if (e == u"postgresql" || e == u"postgres" || e == u"pgsql")
            return Engine::PostgreSQL;
        if (e == u"sql server" || e == u"sqlserver" || e == u"mssql")
            return Engine::SqlServer;
        throw DbError(ErrorKind::BadConnectionString,
                      QStringLiteral("Bilinmeyen veritabanı türü: %1").arg(engineValue.trimmed()));
    }
    const QString p = provider.trimmed().toLower();
    // Matched by prefix because provider names carry version suffixes, such as SQLNCLI11 or
    // SQLOLEDB.1.
    if (p.isEmpty() || p.startsWith(u"sqloledb") || p.startsWith(u"sqlncli") || p.startsWith(u"msoledbsql"))
        return Engine::SqlServer;
    if (p.startsWith(u"microsoft.jet") || p.startsWith(u"microsoft.ace"))
        throw DbError(ErrorKind::BadConnectionString,
                      QStringLiteral("Access veritabanı desteklenmiyor; SQL Server, PostgreSQL veya SQLite kullanınız."));
    throw DbError(ErrorKind::BadConnectionString, QStringLiteral("Bilinmeyen sağlayıcı: %1").arg(provider.trimmed()));
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        // key
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const int keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        if (i >= n || text[i] != u'=')
            throw DbError(ErrorKind::BadConnectionString,
                          QStringLiteral("Bağlantı bilgisi hatalı: '%1' bir anahtar=değer çifti değil.")
                              .arg(text.mid(keyStart, i - keyStart).trimmed()));
        const QString key = text.mid(keyStart, i - keyStart).trimmed();
        if (key.isEmpty())
            throw DbError(ErrorKind::BadConnectionString, QStringLiteral("Bağlantı bilgisi hatalı: boş anahtar."));
        ++i; // '='
        // The blanks must go before the quote test, otherwise Password= "x" would be read as an
        // unquoted value with its quotes kept.
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    // A doubled quote adds one quote and the value goes on: 'it''s' gives it's.
                    // The other kind of quote needs no doubling. Nothing is trimmed in this
                    // branch, so quoting is what preserves outer blanks and semicolons.
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                throw DbError(ErrorKind::BadConnectionString,
                              QStringLiteral("Bağlantı bilgisi hatalı: '%1' değerinin tırnağı kapanmamış.").arg(key));
            // Only white space may stand between the closing quote and the next semicolon; "x"y is
            // refused rather than cut short.
            while (i < n && text[i] != u';') {
                if (!text[i].isSpace())
                    throw DbError(ErrorKind::BadConnectionString,
                                  QStringLiteral("Bağlantı bilgisi hatalı: '%1' değerinden sonra fazlalık var.").arg(key));
                ++i;
            }
        } else {
            const int vs = i;
            // An unquoted value ends only at a semicolon, so a=b=c gives the key a and the value
            // b=c.
            while (i < n && text[i] != u';')
                ++i;
            value = text.mid(vs, i - vs).trimmed();
        }
        // Going through set keeps one pair per meaning: "Server=a;Data Source=b" leaves a single
        // pair, spelled Server, with the value b.
        cs.set(key, value);
    }
    // Reached with no pairs when the text is empty or holds nothing but blanks and semicolons.
    if (cs.pairs_.isEmpty())
        throw DbError(ErrorKind::BadConnectionString, QStringLiteral("Bağlantı bilgisi boş."));
    cs.engine_ = engineFromText(cs.value(QStringLiteral("Engine")), cs.value(QStringLiteral("Provider")));
    return cs;
}

bool ConnectionString::has(const QString &key) const
{
    const QString k = canonicalKey(key);
    for (const auto &p : pairs_)
        if (canonicalKey(p.first) == k)
            return true;
    return false;
}

// The fallback stands in only for an absent key; a key given with an empty value returns that
// empty value.
QString ConnectionString::value(const QString &key, const QString &fallback) const
{
    const QString k = canonicalKey(key);
    for (const auto &p : pairs_)
        if (canonicalKey(p.first) == k)
            return p.second;
    return fallback;
}

// Replaces the value in place, keeping the pair's position and first spelling, so toString changes
// nothing else. A new key goes to the end.
void ConnectionString::set(const QString &key, const QString &value)
{
    const QString k = canonicalKey(key);
    for (auto &p : pairs_)
        if (canonicalKey(p.first) == k) {
            p.second = value;
            return;
        }
    pairs_.append({key.trimmed(), value});
}

void ConnectionString::remove(const QString &key)
{
    const QString k = canonicalKey(key);
    pairs_.removeIf([&](const auto &p) { return canonicalKey(p.first) == k; });
}

QString ConnectionString::database() const
{
    // For SQLite the file is stored under the key that names the server elsewhere, so server()
    // returns the same path there.
    if (engine_ == Engine::SQLite)
        return value(QStringLiteral("Data Source"));
    return value(QStringLiteral("Database"));
}

QString ConnectionString::server() const { return value(QStringLiteral("Server")); }
QString ConnectionString::user() const { return value(QStringLiteral("User ID")); }
QString ConnectionString::password() const { return value(QStringLiteral("Password")); }

// parse reads the result back to the same value. Outer blanks need quotes because unquoted values
// are trimmed. Example: a"b;c becomes "a""b;c".
QString ConnectionString::quoteValue(const QString &value)
{
    const bool needs = value.contains(u';') || value.contains(u'"') || value.contains(u'\'') ||
                       value.contains(u'=') || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needs)
        return value;
    QString v = value;
    v.replace(u'"', QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

static QString joinPairs(const QVector<std::pair<QString, QString>> &pairs, bool hidePassword)
{
    QStringList parts;
    for (const auto &p : pairs) {
        // The canonical key is compared so that a password written as Pwd is masked too. An empty
        // password also shows as ***, which hides whether one was set.
        const bool isPassword = canonicalKey(p.first) == u"password";
        parts << p.first + u'=' + (isPassword && hidePassword ? QStringLiteral("***") : ConnectionString::quoteValue(p.second));
    }
    return parts.join(u';');
}

QString ConnectionString::toString() const { return joinPairs(pairs_, false); }
QString ConnectionString::toDisplayString() const { return joinPairs(pairs_, true); }

} // namespace tov::db
