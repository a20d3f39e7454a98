#include "platform/db/Connection.h"
#include "platform/db/ErrorTexts.h"
#include "platform/db/PostgresCancel.h"
#include "platform/db/PostgresFunctions.h"
#include "platform/db/PostgresResultTypes.h"
#include "platform/db/SqliteResultTypes.h"
#include "platform/db/RowCodec.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/TSqlTranslator.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace tov::db {

// The engine's own words of each error the user reads in Turkish, with its statement, on the
// error output when asked for (QT_LOGGING_RULES="tov.db.errors.info=true"); the error log of
// the program writes them beside the errors it reports.
Q_LOGGING_CATEGORY(lcEngineErrors, "tov.db.errors", QtWarningMsg)

namespace {

QAtomicInt connectionCounter;

// How a raw engine value becomes the program's type.
enum Convert : unsigned char { AsIs = 0, TextToDateTime, TextToDate, TextToTime, IntervalToDateTime };

// PostgreSQL's type of a date-time minus a date-time, which T-SQL gives as a datetime.
constexpr int kPostgresInterval = 1186;

const QString kSqliteDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A date-time in the engines' literal form, yyyy-MM-dd HH:mm:ss and with .zzz when millis: written
// by hand, since date-time parameters are frequent and QDateTime::toString is slow. Gives the
// length, or 0 for a year of more or fewer than four digits.
template <class Char>
int putMoment(Char *buf, QDate d, QTime t, bool millis)
{
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return 0;
    auto put = [buf](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            buf[at + i] = Char('0' + value % 10);
    };
    put(0, year, 4);
    buf[4] = Char('-');
    put(5, month, 2);
    buf[7] = Char('-');
    put(8, day, 2);
    buf[10] = Char(' ');
    put(11, t.hour(), 2);
    buf[13] = Char(':');
    put(14, t.minute(), 2);
    buf[16] = Char(':');
    put(17, t.second(), 2);
    if (!millis)
        return 19;
    buf[19] = Char('.');
    put(20, t.msec(), 3);
    return 23;
}

// Date-time values travel as text in the engines' own literal form: SQLite stores them so, and
// PostgreSQL casts the text to the column's type without any time-zone shift.
QVariant bindable(const QVariant &v, Engine engine)
{
    if (engine == Engine::SqlServer || v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        char16_t buf[23];
        const int n = putMoment(buf, dt.date(), dt.time(), engine != Engine::SQLite);
        if (n == 0)
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return QString(reinterpret_cast<const QChar *>(buf), n);
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

// A statement text is never cut at U+0000: an engine that reads it as the end of the text would
// run part of the statement, and Qt's SQLite driver fails on it once values are bound.
void refuseNul(const QString &sql, const QString &tsql)
{
    if (sql.contains(QChar(0)))
        throw DbError(ErrorKind::Syntax, QStringLiteral("Komut metninde geçersiz karakter (U+0000) var; komut çalıştırılmadı."), {}, tsql);
}

// A date-time minus a date-time is, in T-SQL, the moment that far after 1900-01-01 00:00;
// PostgreSQL gives an interval ("2 days 20:30:00", "-1 days +02:00:00", "00:00:01.5").
// Intervals of months or years (no such difference) stay as they are.
QDateTime intervalAsDateTime(const QString &s)
{
    static const QRegularExpression form(QStringLiteral("^(?:(-?\\d+) days?)? ?(?:([+-])?(\\d+):(\\d\\d):(\\d\\d(?:\\.\\d+)?))?$"));
    const auto m = form.match(s);
    if (!m.hasMatch() || s.isEmpty())
        return {};
    qint64 ms = m.captured(1).toLongLong() * 86400000LL;
    if (!m.captured(3).isEmpty()) {
        const qint64 time = m.captured(3).toLongLong() * 3600000LL + m.captured(4).toLongLong() * 60000LL +
                            qRound64(m.captured(5).toDouble() * 1000.0);
        ms += m.captured(2) == u"-" ? -time : time;
    }
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addMSecs(ms);
}

// The number written by n digits from `at`, or -1 when one of them is no digit.
int digitsAt(const QString &s, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

QDateTime parseSqliteDateTime(const QString &s)
{
    // Stored as 'YYYY-MM-DD HH:MM:SS' (also accepts a missing time and fractional seconds). The
    // stored form is read by hand: every date-time of every row passes here, and parsing a format
    // string each time costs more than the rest of reading the value.
    if (s.size() >= 19 && s[4] == u'-' && s[7] == u'-' && (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':') {
        const QDate date(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
        const int h = digitsAt(s, 11, 2), m = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
        if (date.isValid() && h >= 0 && m >= 0 && sec >= 0) {
            const QTime time(h, m, sec);
            if (time.isValid())
                return QDateTime(date, time);
        }
    }
    if (s.size() >= 19) {
        QDateTime dt = QDateTime::fromString(s.left(19), kSqliteDateTimeFormat);
        if (dt.isValid())
            return dt;
        dt = QDateTime::fromString(s.left(19), Qt::ISODate);
        if (dt.isValid())
            return dt;
    }
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return {};
}

FieldType typeFromDeclared(const QString &declared, int *size)
{
    QString t = declared.trimmed().toUpper();
    *size = 0;
    const int paren = int(t.indexOf(u'('));
    if (paren >= 0) {
        const int close = int(t.indexOf(u')', paren));
        const QString inner = t.mid(paren + 1, close - paren - 1);
        *size = inner.section(u',', 0, 0).trimmed().toInt();
        t = t.left(paren).trimmed();
    }
    if (t.isEmpty())
        return FieldType::Unknown;
    if (t == u"BIT" || t == u"BOOLEAN" || t == u"BOOL")
        return FieldType::Boolean;
    if (t == u"SMALLINT" || t == u"TINYINT" || t == u"INT2")
        return FieldType::SmallInt;
    if (t == u"BIGINT" || t == u"INT8")
        return FieldType::BigInt;
    if (t.contains(u"INT"))
        return FieldType::Integer;
    if (t == u"DATETIME" || t == u"SMALLDATETIME" || t == u"DATETIME2" || t.startsWith(u"TIMESTAMP"))
        return FieldType::DateTime;
    if (t == u"DATE")
        return FieldType::Date;
    if (t == u"TIME")
        return FieldType::Time;
    if (t == u"UNIQUEIDENTIFIER" || t == u"UUID" || t == u"GUID")
        return FieldType::Guid;
    if (t == u"TEXT" || t == u"NTEXT" || t == u"MEMO" || t == u"CITEXT" || ((t.contains(u"CHAR")) && *size == 0) ||
        *size < 0)
        return FieldType::Memo;
    if (t.contains(u"CHAR") || t == u"CHARACTER VARYING")
        return FieldType::Text;
    if (t == u"FLOAT" || t == u"REAL" || t == u"DOUBLE" || t == u"DOUBLE PRECISION" || t == u"FLOAT8" || t == u"FLOAT4")
        return FieldType::Float;
    if (t == u"DECIMAL" || t == u"DECIMAL REAL" || t == u"NUMERIC" || t == u"MONEY" || t == u"MONEY REAL" || t == u"SMALLMONEY" ||
        t == u"SMALLMONEY REAL")
        return FieldType::Decimal;
    if (t.contains(u"BLOB") || t == u"IMAGE" || t == u"VARBINARY" || t == u"BINARY" || t == u"BYTEA")
        return FieldType::Blob;
    return FieldType::Unknown;
}

// A result column as the type its table declares tells it: the type and size, and for fixed
// point the precision, scale and money mark ("MONEY REAL(19,4)", "DECIMAL REAL(18,2)"), as the
// embedded database's catalog reads them.
void applyDeclared(ColumnInfo &c, const QString &declared)
{
    int size = 0;
    const FieldType t = typeFromDeclared(declared, &size);
    if (t != FieldType::Unknown)
        c.type = t;
    c.size = size;
    c.nativeType = declared;
    setDeclaredDecimal(c, declared);
}

FieldType typeFromMeta(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort: return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt: return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::BigInt;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::QString: return FieldType::Text;
    default: return FieldType::Unknown;
    }
}

sqlite3 *sqliteHandle(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

// A statement's first word, past blanks and comments; empty when it starts otherwise (a '(').
QStringView leadingWord(const QString &text)
{
    const QStringView t(text);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
        } else if (t.mid(i, 2) == u"--") {
            while (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
                ++i;
        } else if (t.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < text.size() && text[j].isLetter())
        ++j;
    return QStringView(text).mid(i, j - i);
}

} // namespace

// ---------------------------------------------------------------- Query

Query::Query(Query &&) noexcept = default;
Query &Query::operator=(Query &&) noexcept = default;
Query::~Query() = default;

void Query::beforeStep()
{
    if (connection_ && connection_->faults_) {
        if (auto e = connection_->faults_->beforeFetch(*connection_, sql_, fetched_)) {
            const DbError err = connection_->injectedError(*e, sql_);
            q_->finish();
            throw err;
        }
    }
    ++fetched_;
}

bool Query::next()
{
    if (!q_ || !q_->isActive())
        return false;
    beforeStep();
    if (q_->next())
        return true;
    // The end of a result and a result the server broke off both end next(); only the error
    // tells them apart.
    const QSqlError err = q_->lastError();
    if (err.type() != QSqlError::NoError && connection_) {
        DbError e = connection_->makeError(err, sql_);
        q_->finish();
        // An error the server gave carries its code; one without a code is the connection itself
        // breaking off under the result, and so is one the connection no longer answers after.
        ErrorKind kind = e.kind();
        if (kind == ErrorKind::Other && err.nativeErrorCode().isEmpty()) {
            kind = ErrorKind::LostConnection;
        } else if (kind == ErrorKind::Other && connection_->engine() != Engine::SQLite && !connection_->answers()) {
            kind = ErrorKind::LostConnection;
        }
        throw DbError(kind, QStringLiteral("Kayıtların okunması yarıda kesildi (%1 kayıt okunmuştu): %2").arg(fetched_ - 1).arg(e.message()),
                      e.nativeCode(), sql_);
    }
    return false;
}

bool Query::isActive() const { return q_ && q_->isActive(); }

int Query::indexOf(const QString &name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::value(int column) const
{
    QVariant v = q_->value(column);
    if (column < convert_.size() && convert_[column] != AsIs && !v.isNull()) {
        const QString s = v.toString();
        switch (convert_[column]) {
        case TextToDateTime: {
            const QDateTime dt = parseSqliteDateTime(s);
            return dt.isValid() ? QVariant(dt) : v;
        }
        case TextToDate: {
            const QDateTime dt = parseSqliteDateTime(s);
            return dt.isValid() ? QVariant(dt.date()) : v;
        }
        case TextToTime: {
            const QTime t = QTime::fromString(s.right(8), QStringLiteral("HH:mm:ss"));
            return t.isValid() ? QVariant(t) : v;
        }
        case IntervalToDateTime: {
            const QDateTime dt = intervalAsDateTime(s);
            return dt.isValid() ? QVariant(dt) : v;
        }
        default: break;
        }
    }
    return v;
}

QVariant Query::value(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DbError(ErrorKind::MissingObject, QStringLiteral("Alan bulunamadı: %1").arg(name));
    return value(i);
}

bool Query::isNull(int column) const { return q_->isNull(column); }

// ---------------------------------------------------------------- Connection


Connection::Connection()
    : name_(QStringLiteral("tov-connection-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Connection::~Connection()
{
    close();
    dialect_.reset();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

void Connection::ensureOpen()
{
    if (isOpen())
        return;
    if (beforeConnect_)
        beforeConnect_(*this);
    if (isOpen())
        return;
    if (pending_.isEmpty())
        throw DbError(ErrorKind::LostConnection, QStringLiteral("Veritabanı bağlantısı açık değil."));
    open(pending_);
    if (afterConnect_)
        afterConnect_(*this);
}



void Connection::open(const QString &connectionString)
{
    close();
    pending_ = connectionString;
    ConnectionString cs = ConnectionString::parse(connectionString);
    const Engine engine = cs.engine();

    QString driver;
    switch (engine) {
    case Engine::SQLite: driver = QStringLiteral("QSQLITE"); break;
    case Engine::PostgreSQL: driver = QStringLiteral("QPSQL"); break;
    case Engine::SqlServer: driver = QStringLiteral("QODBC"); break;
    }
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(ErrorKind::BadConnectionString,
                      QStringLiteral("%1 sürücüsü bu bilgisayarda yüklü değil (%2).").arg(engineName(engine), driver));

    if (QSqlDatabase::contains(name_)) {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    db_ = QSqlDatabase::addDatabase(driver, name_);

    switch (engine) {
    case Engine::SQLite: {
        const QString file = cs.database();
        if (file.isEmpty())
            throw DbError(ErrorKind::BadConnectionString, QStringLiteral("SQLite bağlantısında 'Data Source' (dosya) yok."));
        if (file != u":memory:") {
            const QFileInfo fi(file);
            if (!fi.absoluteDir().exists())
                throw DbError(ErrorKind::LostConnection,
                              QStringLiteral("Veritabanı klasörü bulunamadı: %1").arg(fi.absolutePath()));
        }
        db_.setDatabaseName(file);
        // Another station may hold the write lock for a moment; wait instead of failing.
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(cs.value(QStringLiteral("Busy Timeout"), QStringLiteral("30000")).toInt()));
        break;
    }
    case Engine::PostgreSQL: {
        QString server = cs.server();
        if (server.isEmpty())
            throw DbError(ErrorKind::BadConnectionString, QStringLiteral("PostgreSQL bağlantısında 'Server' yok."));
        if (cs.database().isEmpty())
            throw DbError(ErrorKind::BadConnectionString, QStringLiteral("PostgreSQL bağlantısında 'Database' yok."));
        int port = cs.value(QStringLiteral("Port"), QStringLiteral("5432")).toInt();
        const int comma = int(server.indexOf(u','));
        if (comma > 0) {
            port = server.mid(comma + 1).toInt();
            server = server.left(comma);
        }
        db_.setHostName(server);
        db_.setPort(port);
        db_.setDatabaseName(cs.database());
        db_.setUserName(cs.user());
        db_.setPassword(cs.password());
        db_.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(cs.value(QStringLiteral("Connect Timeout"), QStringLiteral("10")).toInt()));
        break;
    }
    case Engine::SqlServer: {
        QString server = cs.server();
        if (server.isEmpty() || cs.database().isEmpty())
            throw DbError(ErrorKind::BadConnectionString,
                          QStringLiteral("SQL Server bağlantısında sunucu ya da veritabanı adı yok."));
        QString port;
        const int comma = int(server.indexOf(u','));
        if (comma > 0) {
            port = server.mid(comma + 1).trimmed();
            server = server.left(comma).trimmed();
        }
        auto odbcValue = [](const QString &v) {
            QString e = v;
            e.replace(u'}', QStringLiteral("}}"));
            return u'{' + e + u'}';
        };
        QString odbc = QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;ClientCharset=UTF-8;TDS_Version=%6")
                           .arg(cs.value(QStringLiteral("Odbc Driver"), QStringLiteral("FreeTDS")), odbcValue(server),
                                odbcValue(cs.database()), odbcValue(cs.user()), odbcValue(cs.password()),
                                cs.value(QStringLiteral("TDS Version"), QStringLiteral("7.4")));
        if (!port.isEmpty())
            odbc += QStringLiteral(";PORT=") + port;
        db_.setDatabaseName(odbc);
        break;
    }
    }

    if (!db_.open()) {
        const QSqlError err = db_.lastError();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        DbError e = makeError(err, QString());
        const QString cause = connectionLossCause(err.text());
        throw DbError(e.kind() == ErrorKind::Other ? ErrorKind::LostConnection : e.kind(),
                      QStringLiteral("Veritabanına bağlanılamadı (%1): %2").arg(cs.toDisplayString(), cause.isEmpty() ? err.text() : cause),
                      e.nativeCode(), {}, err.text());
    }
    engine_ = engine;
    connectionString_ = cs;
    inTransaction_ = false;
    dialect_ = Dialect::create(engine, *this);
    if (engine == Engine::PostgreSQL)
        pgTypes_ = std::make_unique<PostgresResultTypes>(db_, name_);

    try {
        if (engine == Engine::SQLite) {
            sqlite3 *h = sqliteHandle(db_);
            if (!h || !registerSqliteFunctions(h) || !setSqliteLanguage(h, englishSession(cs)))
                throw DbError(ErrorKind::Other, QStringLiteral("SQLite işlevleri kaydedilemedi."));
            liteTypes_ = std::make_unique<SqliteResultTypes>(h);
            // SQLite has no statement timeout of its own: a statement running past the command
            // timeout is interrupted from its progress callback.
            sqlite3_progress_handler(h, 10000, &Connection::sqliteProgress, this);
            execNative(QStringLiteral("PRAGMA foreign_keys = ON"));
            // WAL lets the desks read while one of them writes.
            if (cs.database() != u":memory:")
                queryNative(QStringLiteral("PRAGMA journal_mode = WAL"));
            execNative(QStringLiteral("PRAGMA synchronous = NORMAL"));
            // "Attach=NAME=file" puts another database file beside the main one under that name.
            const QString attach = cs.value(QStringLiteral("Attach"));
            if (!attach.isEmpty()) {
                const qsizetype eq = attach.indexOf(u'=');
                const QString name = attach.left(eq).trimmed();
                const QString file = attach.mid(eq + 1).trimmed();
                if (eq <= 0 || file.isEmpty() || !Dialect::isSafeIdentifier(name) || name.contains(u'.'))
                    throw DbError(ErrorKind::BadConnectionString, QStringLiteral("Geçersiz 'Attach' değeri: %1").arg(attach));
                execNative(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(name), {file});
                queryNative(QStringLiteral("PRAGMA \"%1\".journal_mode = WAL").arg(name));
            }
        } else if (engine == Engine::SqlServer) {
            for (const QString &sql : sessionSetup(engine, commandTimeout_))
                execNative(sql);
        } else if (engine == Engine::PostgreSQL) {
            // GETDATE() and stored date-times are local time, as on the hotel's SQL Server.
            const QByteArray zone = QTimeZone::systemTimeZoneId();
            if (!zone.isEmpty())
                execNative(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(zone).remove(u'\'')));
            execNative(QStringLiteral("SET client_encoding TO 'UTF8'"));
            execNative(englishSession(cs) ? QStringLiteral("SET tovarin.language TO 'en'") : QStringLiteral("SET tovarin.language TO 'tr'"));
            installPostgresFunctions(*this);
            // "Schema=razezovuri" puts a connection on the setup database's schema.
            const QString schema = cs.value(QStringLiteral("Schema"));
            if (!schema.isEmpty()) {
                if (!Dialect::isSafeIdentifier(schema))
                    throw DbError(ErrorKind::BadConnectionString, QStringLiteral("Geçersiz şema adı: %1").arg(schema));
                execNative(QStringLiteral("SET search_path TO %1, public").arg(dialect_->quoteIdentifier(schema)));
            }
        }
    } catch (...) {
        close();
        throw;
    }
}

int Connection::resultTypeLookups() const { return pgTypes_ ? pgTypes_->lookups() : liteTypes_ ? liteTypes_->lookups() : 0; }

void Connection::forgetResultTypes()
{
    if (liteTypes_)
        liteTypes_->forget();
    if (pgTypes_)
        pgTypes_->forget();
}

void Connection::noteResultTypeChanges(const QString &sql)
{
    // SQLite's authorizer sees them as the statements are prepared.
    if (!pgTypes_)
        return;
    const QStringView word = leadingWord(sql);
    auto is = [&](const char *w) { return word.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0; };
    if (is("ALTER") || is("ROLLBACK") || is("ABORT"))
        pgTypes_->forget();
    else if (is("CREATE") || is("DROP") || is("COMMIT") || is("END"))
        pgTypes_->forgetFormulas();
}

void Connection::close()
{
    pgTypes_.reset(); // a new session may be another database
    liteTypes_.reset();
    pgCancel_.reset(); // its cancel key is the session's
    finalizeStatements();
    tableVariableDrops_.clear(); // the session's temporary tables end with it
    droppedInTransaction_.clear();
    if (db_.isValid() && db_.isOpen()) {
        if (inTransaction_)
            db_.rollback();
        db_.close();
    }
    inTransaction_ = false;
    readOnly_ = false; // a new session writes again
}

bool Connection::isOpen() const { return db_.isValid() && db_.isOpen(); }

Dialect &Connection::dialect()
{
    ensureOpen();
    return *dialect_;
}

int Connection::sqliteProgress(void *self)
{
    const auto *c = static_cast<const Connection *>(self);
    return c->sqliteDeadline_ > 0 && QDateTime::currentMSecsSinceEpoch() > c->sqliteDeadline_ ? 1 : 0;
}

Connection::SqliteDeadline::SqliteDeadline(Connection &c, ::sqlite3 *handle) : c_(c)
{
    if (handle && c.commandTimeout_ > 0)
        c.sqliteDeadline_ = QDateTime::currentMSecsSinceEpoch() + qint64(c.commandTimeout_) * 1000;
    if (handle && c.loopDeadline_ > 0 && (c.sqliteDeadline_ == 0 || c.loopDeadline_ < c.sqliteDeadline_))
        c.sqliteDeadline_ = c.loopDeadline_;
}

Connection::LoopDeadline::LoopDeadline(Connection &c) : c_(c), outermost_(c.loopDeadline_ == 0)
{
    if (!outermost_)
        return;
    c.loopDeadline_ = QDateTime::currentMSecsSinceEpoch() + qint64(c.loopSeconds()) * 1000;
    // PostgreSQL's statement_timeout is the statement's own limit; the loop's end is watched
    // beside it, which costs nothing a statement.
    if (c.engine_ == Engine::PostgreSQL) {
        if (!c.pgCancel_) {
            const QVariant h = c.db_.driver() ? c.db_.driver()->handle() : QVariant();
            if (h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0))
                c.pgCancel_ = std::make_unique<PostgresCancel>(*static_cast<pg_conn *const *>(h.constData()));
        }
        if (c.pgCancel_) {
            c.pgCancel_->arm(c.loopDeadline_);
            watched_ = true;
        }
    }
}
bool Connection::LoopDeadline::end()
{
    if (!outermost_)
        return false;
    c_.loopDeadline_ = 0;
    return std::exchange(watched_, false) && c_.pgCancel_->disarm();
}
Connection::LoopDeadline::~LoopDeadline() { end(); }

bool Connection::loopTimedOut() const { return QDateTime::currentMSecsSinceEpoch() > loopDeadline_; }
Connection::SqliteDeadline::~SqliteDeadline() { c_.sqliteDeadline_ = 0; }

void Connection::setCommandTimeout(int seconds)
{
    commandTimeout_ = seconds;
    if (isOpen() && engine_ == Engine::PostgreSQL)
        execNative(QStringLiteral("SET statement_timeout = %1").arg(qint64(seconds) * 1000));
    if (isOpen() && engine_ == Engine::SqlServer)
        execNative(sessionSetup(engine_, seconds).constLast());
}

// "Language=us_english" (or English, en-US): the language a SQL Server login would have, whose
// month and day names and number format DATENAME and FORMAT write on the other engines. Turkish
// when not given; on SQL Server itself the login's own language holds.
bool Connection::englishSession(const ConnectionString &cs)
{
    const QString v = cs.value(QStringLiteral("Language")).trimmed().toLower();
    return v.contains(QStringLiteral("english")) || v == u"en" || v.startsWith(QStringLiteral("en-")) || v.startsWith(QStringLiteral("en_")) ||
           v == u"ingilizce" || v == u"british";
}

void Connection::setReadOnly(bool on)
{
    ensureOpen();
    if (engine_ == Engine::SQLite)
        execNative(on ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("PRAGMA query_only = 0"));
    else if (engine_ == Engine::PostgreSQL)
        execNative(on ? QStringLiteral("SET default_transaction_read_only = on") : QStringLiteral("SET default_transaction_read_only = off"));
    readOnly_ = on;
}

// SQL Server's session contract: no "rows affected" messages between results (the counts a post
// checks come from @@ROWCOUNT), a failing statement ends and rolls back the whole transaction
// instead of leaving half of it, and a lock waits no longer than a statement may run (the last
// statement, so a changed timeout runs it alone).
QStringList Connection::sessionSetup(Engine engine, int commandTimeoutSeconds)
{
    if (engine != Engine::SqlServer)
        return {};
    return {QStringLiteral("SET NOCOUNT ON"), QStringLiteral("SET XACT_ABORT ON"),
            QStringLiteral("SET LOCK_TIMEOUT %1").arg(commandTimeoutSeconds > 0 ? qint64(commandTimeoutSeconds) * 1000 : -1)};
}

bool Connection::usesOdbcQueryTimeout(Engine engine, int commandTimeoutSeconds, const QString &sql, bool hasValues)
{
    if (engine != Engine::SqlServer || commandTimeoutSeconds <= 0)
        return false;
    if (hasValues)
        return true;
    static const QRegularExpression oneSelect(QStringLiteral("^\\s*(SELECT|WITH)\\b[^;]*;?\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"), QRegularExpression::CaseInsensitiveOption);
    return oneSelect.match(sql).hasMatch() && !into.match(sql).hasMatch();
}

namespace {

// SQLSetStmtAttr of the ODBC driver manager that the QODBC driver has loaded.
using SetStmtAttr = short (*)(void *statement, int attribute, void *value, int length);
constexpr int kSqlAttrQueryTimeout = 0; // SQL_ATTR_QUERY_TIMEOUT
constexpr int kSqlIsUInteger = -5;      // SQL_IS_UINTEGER

SetStmtAttr odbcSetStmtAttr()
{
    static const SetStmtAttr fn = [] {
        QLibrary odbc(QStringLiteral("odbc"), 2);
        return odbc.load() ? reinterpret_cast<SetStmtAttr>(odbc.resolve("SQLSetStmtAttr")) : nullptr;
    }();
    return fn;
}

// Sets the query timeout on the prepared statement of q; false when the driver gave no handle.
bool setOdbcQueryTimeout(QSqlQuery &q, int seconds)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    const SetStmtAttr set = odbcSetStmtAttr();
    if (!handle.isValid() || !set)
        return false;
    void *statement = *static_cast<void *const *>(handle.constData());
    return statement && set(statement, kSqlAttrQueryTimeout, reinterpret_cast<void *>(qintptr(seconds)), kSqlIsUInteger) >= 0;
}

} // namespace

QString Connection::databaseName() const
{
    if (engine_ == Engine::SQLite)
        return QFileInfo(connectionString_.database()).fileName();
    return connectionString_.database();
}

QStringList Connection::databaseFiles()
{
    QStringList files;
    if (engine_ != Engine::SQLite || !isOpen())
        return files;
    sqlite3 *h = sqliteHandle(db_);
    for (int i = 0; h && sqlite3_db_name(h, i); ++i) {
        // An in-memory or temporary database has no file: nobody else can reach it.
        const char *file = sqlite3_db_filename(h, sqlite3_db_name(h, i));
        if (file && *file)
            files << QFileInfo(QString::fromUtf8(file)).canonicalFilePath();
    }
    return files;
}

namespace {

// SQLite's extended result codes; missing objects have no code of their own, but SQLite's fixed
// English texts name them.
ErrorKind sqliteErrorKind(int ext, const QString &text, ErrorKind fallback)
{
    switch (ext & 0xff) {
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
            return ErrorKind::ForeignKey;
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
            return ErrorKind::DuplicateKey;
        return fallback;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ErrorKind::Busy;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_IOERR: return ErrorKind::LostConnection;
    case SQLITE_ERROR:
        if (text.contains(u"no such table") || text.contains(u"no such column") || text.contains(u"no such function") ||
            text.contains(u"no such view"))
            return ErrorKind::MissingObject;
        if (text.contains(u"syntax error") || text.contains(u"ambiguous column name") || text.contains(u"values were supplied") ||
            text.contains(u"incomplete input"))
            return ErrorKind::Syntax;
        return fallback;
    default: return fallback;
    }
}

// The server's own words of a session that ended stay behind the clerk's sentence: their first
// line (the drivers add lines of guesses about the cause and an empty code).
QString lostConnectionText(const QString &serverText)
{
    if (const QString cause = connectionLossCause(serverText); !cause.isEmpty())
        return QStringLiteral("Veritabanı sunucusuyla bağlantı koptu: ") + cause;
    QString text;
    for (const QString &line : serverText.split(u'\n'))
        if (!(text = line.simplified()).isEmpty())
            break;
    if (text.endsWith(QStringLiteral("()")))
        text = text.chopped(2).trimmed();
    return QStringLiteral("Veritabanı sunucusuyla bağlantı koptu: ") + text;
}

} // namespace

ErrorKind Connection::errorKindFor(Engine engine, const QString &code, const QString &text, bool connectionError)
{
    ErrorKind kind = connectionError ? ErrorKind::LostConnection : ErrorKind::Other;
    switch (engine) {
    case Engine::SQLite: return sqliteErrorKind(code.toInt(), text, kind);
    case Engine::PostgreSQL:
        if (code == u"23503")
            kind = ErrorKind::ForeignKey;
        else if (code == u"23505")
            kind = ErrorKind::DuplicateKey;
        else if (code == u"42P01" || code == u"42703" || code == u"42883" || code == u"3F000" || code == u"3D000")
            kind = ErrorKind::MissingObject;
        else if (code.startsWith(u"08") || code == u"57P01" || code == u"57P02" || code == u"57P03")
            kind = ErrorKind::LostConnection;
        else if (code == u"40001" || code == u"40P01" || code == u"55P03")
            kind = ErrorKind::Busy;
        else if (code == u"42601" || code == u"42702" || code == u"42P10")
            kind = ErrorKind::Syntax;
        return kind;
    case Engine::SqlServer: {
        // The ODBC driver reports SQL Server's own error numbers, sometimes beside the SQLSTATE.
        const QStringList parts = code.split(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), Qt::SkipEmptyParts);
        for (const QString &p : parts) {
            if (p == u"547")
                kind = ErrorKind::ForeignKey;
            else if (p == u"2627" || p == u"2601")
                kind = ErrorKind::DuplicateKey;
            else if (p == u"208" || p == u"207" || p == u"2812" || p == u"4902")
                kind = ErrorKind::MissingObject;
            else if (p == u"1205" || p == u"1222")
                kind = ErrorKind::Busy;
            else if (p == u"102" || p == u"156")
                kind = ErrorKind::Syntax;
            else if (p.startsWith(u"08") && p.size() == 5)
                kind = ErrorKind::LostConnection;
        }
        return kind;
    }
    }
    return kind;
}

DbError Connection::makeError(const QSqlError &error, const QString &sql) const
{
    QString code = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (engine_ == Engine::SQLite) {
        int ext = code.toInt();
        if (db_.isValid() && db_.isOpen()) {
            if (sqlite3 *h = sqliteHandle(const_cast<QSqlDatabase &>(db_)); h && sqlite3_errcode(h) != SQLITE_OK)
                ext = sqlite3_extended_errcode(h);
        }
        code = QString::number(ext);
    }
    // A division by zero reads alike on every engine (SQLite's own division gives NULL; the
    // translated text raises it through TSQL_DIVISOR).
    const bool byZero = (engine_ == Engine::PostgreSQL && code == u"22012") ||
                        (engine_ == Engine::SqlServer && code.contains(QStringLiteral("8134")));
    const QString message = byZero ? QString::fromUtf8(kDivideByZeroText) : conversionText(code, text);
    // Qt's SQLite driver files every failed step as a connection error, a function's own error
    // (a conversion, a division by zero) too; SQLite's result code tells a file that went away.
    const bool connectionError = error.type() == QSqlError::ConnectionError && engine_ != Engine::SQLite;
    return classifiedError(engine_, code, text, message, connectionError, sql);
}

// The error with its kind and the user's text: the one given, else the Turkish text of the
// engine's error, else the engine's own words. Replaced words stay in the error and go to the
// developer's log.
DbError Connection::classifiedError(Engine engine, const QString &code, const QString &text, QString message, bool connectionError,
                                    const QString &sql)
{
    const ErrorKind kind = errorKindFor(engine, code, text, connectionError);
    if (kind == ErrorKind::LostConnection)
        return DbError(kind, lostConnectionText(message.isEmpty() ? text.trimmed() : message), code, sql, text.trimmed());
    if (message.isEmpty())
        message = engineErrorText(engine, code, text, sql);
    if (message.isEmpty())
        message = text.trimmed();
    else {
        rememberReplacedWords(message, text.trimmed());
        qCInfo(lcEngineErrors, "%s %s: %s | %s", qUtf8Printable(engineName(engine)), qUtf8Printable(code),
               qUtf8Printable(text.trimmed()), qUtf8Printable(sql.left(500)));
    }
    return DbError(kind, message, code, sql, text.trimmed());
}

namespace {

// An engine's name of a number or date type as T-SQL names it.
QString tsqlTypeName(const QString &engineName)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("integer"), QStringLiteral("int")},
        {QStringLiteral("numeric"), QStringLiteral("decimal")},
        {QStringLiteral("double precision"), QStringLiteral("float")},
        {QStringLiteral("timestamp without time zone"), QStringLiteral("datetime")},
        {QStringLiteral("timestamp"), QStringLiteral("datetime")},
        {QStringLiteral("time without time zone"), QStringLiteral("time")},
    };
    const QString n = engineName.trimmed().toLower();
    return names.value(n, n);
}

bool hasSqlServerNumber(const QString &code, std::initializer_list<const char *> numbers)
{
    const QStringList parts = code.split(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), Qt::SkipEmptyParts);
    for (const char *n : numbers)
        if (parts.contains(QLatin1String(n)))
            return true;
    return false;
}

} // namespace

// A text that does not read as a number, a number too large for its type and a conversion
// that is not made at all read alike on every engine too (SQLite raises them through its cast
// functions); empty where the error is another.
QString Connection::conversionText(const QString &code, const QString &text) const
{
    static const QRegularExpression pgOverflowType(QStringLiteral("\\b(smallmoney|tinyint|smallint|integer|bigint|numeric|real|double precision)\\b"));
    static const QRegularExpression pgCast(QStringLiteral("cannot cast type (.+) to ([a-z ]+)"));
    static const QRegularExpression sqlServerOverflowType(QStringLiteral("(?:data type|for type|overflowed an?) (\\w+)"));
    static const QRegularExpression sqlServerCast(QStringLiteral("data type (\\w+) to (\\w+)"));
    // SQLite's own SUM of whole numbers refuses a total past 64 bits, as SQL Server's SUM of
    // bigints does.
    if (engine_ == Engine::SQLite && text.trimmed() == u"integer overflow")
        return QString::fromUtf8(kArithmeticOverflowText) + QStringLiteral(" (bigint).");
    // A float in '%': SQL Server's error 8117, or the refusal of PostgreSQL's support functions.
    if ((engine_ == Engine::SqlServer && hasSqlServerNumber(code, {"8117"}) && text.contains(QStringLiteral("float"))) ||
        (engine_ == Engine::PostgreSQL && code == u"42804" && text.contains(QString::fromUtf8(kFloatModuloText))))
        return QString::fromUtf8(kFloatModuloText);
    // smallmoney's range is the check of its domain on PostgreSQL, of its column on SQLite;
    // tinyint's the check of its domain on PostgreSQL.
    if ((engine_ == Engine::PostgreSQL && code == u"23514" && text.contains(QStringLiteral("domain tov_smallmoney "))) ||
        (engine_ == Engine::SQLite && code == u"275" && text.contains(QStringLiteral("failed: tov_smallmoney"))))
        return QString::fromUtf8(kArithmeticOverflowText) + QStringLiteral(" (smallmoney).");
    if (engine_ == Engine::PostgreSQL && code == u"23514" && text.contains(QStringLiteral("domain tov_tinyint ")))
        return QString::fromUtf8(kArithmeticOverflowText) + QStringLiteral(" (tinyint).");
    const bool overflow = (engine_ == Engine::PostgreSQL && code == u"22003") ||
                          (engine_ == Engine::SqlServer && hasSqlServerNumber(code, {"8115", "220", "232", "248"}));
    if (overflow) {
        const auto m = (engine_ == Engine::PostgreSQL ? pgOverflowType : sqlServerOverflowType).match(text);
        const QString head = QString::fromUtf8(kArithmeticOverflowText);
        return m.hasMatch() ? QStringLiteral("%1 (%2).").arg(head, tsqlTypeName(m.captured(1))) : head + u'.';
    }
    const bool notAllowed = (engine_ == Engine::PostgreSQL && code == u"42846") ||
                            (engine_ == Engine::SqlServer && hasSqlServerNumber(code, {"529"}));
    if (notAllowed) {
        const auto m = (engine_ == Engine::PostgreSQL ? pgCast : sqlServerCast).match(text);
        const QString head = QString::fromUtf8(kConversionNotAllowedText);
        return m.hasMatch() ? QStringLiteral("%1: %2 türü %3 türüne çevrilemez.").arg(head, tsqlTypeName(m.captured(1)), tsqlTypeName(m.captured(2)))
                            : head + u'.';
    }
    static const QRegularExpression pgNumber(QStringLiteral("\\b(integer|bigint|smallint|numeric|double precision|real)\\b[^\"\\n]*\"([^\\n]*)\""));
    static const QRegularExpression sqlServerValue(QStringLiteral("value '(.*)' to data type"), QRegularExpression::DotMatchesEverythingOption);
    QString value;
    if (engine_ == Engine::PostgreSQL && code == u"22P02") {
        const auto m = pgNumber.match(text);
        if (!m.hasMatch())
            return {};
        value = m.captured(2);
    } else if (engine_ == Engine::SqlServer && hasSqlServerNumber(code, {"245", "8114"})) {
        value = sqlServerValue.match(text).captured(1);
    } else {
        return {};
    }
    const QString head = QString::fromUtf8(kConversionFailedText);
    return value.isNull() ? head + u'.' : QStringLiteral("%1: '%2'").arg(head, value.left(60));
}

bool Connection::answers()
{
    QSqlQuery probe(db_);
    return probe.exec(QStringLiteral("SELECT 1"));
}

DbError Connection::injectedError(const ConnectionFaults::Error &error, const QString &sql) const
{
    return classifiedError(error.engine.value_or(engine_), error.nativeCode, error.text, {}, error.connectionLost, sql);
}

QString Connection::faultBefore(const QString &sql, const QString &tsqlForObservers, QElapsedTimer &timer)
{
    if (!faults_)
        return sql;
    QString instead;
    if (auto e = faults_->beforeStatement(*this, sql, &instead)) {
        const DbError err = injectedError(*e, tsqlForObservers);
        for (auto *o : observers_)
            o->afterStatement(*this, tsqlForObservers, timer.nsecsElapsed() / 1000, -1, &err);
        throw err;
    }
    return instead.isNull() ? sql : instead;
}

QString Connection::countedStatement(Engine engine, const QString &sql)
{
    if (engine != Engine::SqlServer)
        return sql;
    return sql + QStringLiteral("\nSELECT @@ROWCOUNT AS TOV_ROWCOUNT");
}

namespace {

// PostgreSQL prepares only queries and row changes; a statement of another kind (the CREATE TEMP
// TABLE .. AS SELECT of a script's SELECT .. INTO #t whose WHERE reads variables) is refused by
// PREPARE.
bool postgresPreparable(const QString &text)
{
    const QStringView word = leadingWord(text);
    static const QStringList kinds = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                      QStringLiteral("DELETE"), QStringLiteral("VALUES"), QStringLiteral("WITH"),
                                      QStringLiteral("MERGE")};
    // No word: an empty text, or one that starts with '(' (a query).
    return word.isEmpty() || kinds.contains(word.toString().toUpper());
}

// Where the '?' placeholders of an engine text stand: outside quoted texts and names and
// comments, where the engine takes them as parameters.
QVector<qsizetype> placeholderPositions(const QString &text)
{
    QVector<qsizetype> at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            i = end < 0 ? text.size() : end;
        } else if (c == u'-' && text.mid(i, 2) == u"--") {
            while (i + 1 < text.size() && text[i + 1] != u'\n' && text[i + 1] != u'\r')
                ++i;
        } else if (c == u'/' && text.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? text.size() : end + 1;
        } else if (c == u'?') {
            at << i;
        }
    }
    return at;
}

// The values written into the text in the driver's own literal form, the form Qt's EXECUTE of a
// prepared statement sends them in; each placeholder takes the next value.
QString withValuesWritten(const QString &text, const QVariantList &values, const QSqlDriver &driver)
{
    QString out;
    out.reserve(text.size() + 16 * values.size());
    qsizetype from = 0;
    int next = 0;
    for (const qsizetype at : placeholderPositions(text)) {
        if (next == values.size())
            break;
        out += QStringView(text).mid(from, at - from);
        const QVariant &v = values[next++];
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        out += driver.formatValue(field);
        from = at + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

std::unique_ptr<QSqlQuery> Connection::run(const QString &sql, const QString &tsqlForObservers, const QVariantList &params,
                                           bool forwardOnly, int *rowsAffected, bool counted)
{
    ensureOpen();
    for (auto *o : observers_)
        o->beforeStatement(*this, tsqlForObservers);
    QElapsedTimer timer;
    timer.start();
    counted = counted && engine_ == Engine::SqlServer;
    const QString full = counted ? countedStatement(engine_, sql) : sql;
    const QString text = faultBefore(full, tsqlForObservers, timer);
    // A text the stand-in answers with takes none of the statement's values.
    const QVariantList &values = text == full ? params : QVariantList();
    auto q = std::make_unique<QSqlQuery>(db_);
    q->setForwardOnly(forwardOnly);
    if (engine_ == Engine::PostgreSQL)
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    noteResultTypeChanges(text);
    sqlite3 *lite = engine_ == Engine::SQLite ? sqliteHandle(db_) : nullptr;
    const qint64 totalBefore = lite ? sqlite3_total_changes64(lite) : 0;
    bool ok;
    {
        SqliteDeadline deadline(*this, lite);
        const bool odbcTimeout = usesOdbcQueryTimeout(engine_, commandTimeout_, text, !values.isEmpty());
        if (values.isEmpty() && !odbcTimeout) {
            ok = q->exec(text);
        } else if (engine_ == Engine::PostgreSQL && !postgresPreparable(text)) {
            QVariantList written;
            for (const QVariant &v : values)
                written << bindable(v, engine_);
            ok = q->exec(withValuesWritten(text, written, *db_.driver()));
        } else {
            ok = q->prepare(text);
            if (ok && odbcTimeout)
                setOdbcQueryTimeout(*q, commandTimeout_);
            if (ok) {
                for (int i = 0; i < values.size(); ++i)
                    q->bindValue(i, bindable(values[i], engine_));
                ok = q->exec();
            }
        }
    }
    const qint64 micros = timer.nsecsElapsed() / 1000;
    if (!ok) {
        DbError err = makeError(q->lastError(), tsqlForObservers);
        // A server whose session ended gives no code of its own: the statement failed because
        // the connection did, when nothing answers any more.
        if (err.kind() == ErrorKind::Other && err.nativeCode().isEmpty() && engine_ != Engine::SQLite && !answers())
            err = DbError(ErrorKind::LostConnection, lostConnectionText(err.engineText()), err.nativeCode(), err.sql(), err.engineText());
        for (auto *o : observers_)
            o->afterStatement(*this, tsqlForObservers, micros, -1, &err);
        throw err;
    }
    int affected = q->isSelect() ? -1 : q->numRowsAffected();
    if (counted) {
        // The count is the text's last result; results of the statement itself come before it.
        auto isCount = [&] {
            return q->isSelect() && q->record().count() == 1 &&
                   q->record().fieldName(0).compare(u"TOV_ROWCOUNT", Qt::CaseInsensitive) == 0;
        };
        while (!isCount() && q->nextResult()) {
        }
        if (isCount() && q->next())
            affected = q->value(0).toInt();
    }
    // SQLite keeps the count of the last INSERT, UPDATE or DELETE: a statement that changed no
    // row (DDL among them) would report the count of the one before it.
    if (lite && !q->isSelect() && sqlite3_total_changes64(lite) == totalBefore)
        affected = 0;
    affected = faultRows(text, affected);
    if (rowsAffected)
        *rowsAffected = affected;
    for (auto *o : observers_)
        o->afterStatement(*this, tsqlForObservers, micros, affected, nullptr);
    return q;
}

namespace {

// Splits a flat parameter list over the statements of a script by their '?' counts.
int countPlaceholders(const QString &sql) { return int(placeholderPositions(sql).size()); }

} // namespace

// The values of a statement run on SQLite's own prepared statement: Qt values, or values in a
// dataset's row encoding, bound from where they stand.
class Connection::Binds {
public:
    explicit Binds(const QVariantList &values) : values_(&values) {}
    explicit Binds(const EncodedParams &encoded) : encoded_(&encoded) {}

    qsizetype size() const { return values_ ? values_->size() : encoded_->count; }

    QVariantList list() const
    {
        if (values_)
            return *values_;
        QVariantList out;
        out.reserve(encoded_->count);
        for (qsizetype i = 0; i < encoded_->count; ++i) {
            const unsigned char *p = encoded_->values[i];
            out << detail::decodeValue(p);
        }
        return out;
    }

    // Binds value i as parameter i + 1; `keep` holds the texts made for it until the statement ran.
    int bind(sqlite3_stmt *st, int i, QVarLengthArray<QByteArray, 16> &keep) const
    {
        if (values_)
            return bindValue(st, i + 1, (*values_)[i], keep);
        using namespace detail;
        const unsigned char *p = encoded_->values[i];
        const int n = i + 1;
        switch (*p) {
        case TNull: return sqlite3_bind_null(st, n);
        case TFalse: return sqlite3_bind_int64(st, n, 0);
        case TTrue: return sqlite3_bind_int64(st, n, 1);
        case TInt:
        case TLong: return sqlite3_bind_int64(st, n, unzig(getVarint(++p)));
        case TDouble: {
            double d;
            std::memcpy(&d, p + 1, sizeof d);
            return sqlite3_bind_double(st, n, d);
        }
        case TText:
        case TBytes: {
            const bool text = *p == TText;
            const int size = int(getVarint(++p));
            const char *data = reinterpret_cast<const char *>(p);
            return text ? sqlite3_bind_text(st, n, data, size, SQLITE_STATIC) : sqlite3_bind_blob(st, n, data, size, SQLITE_STATIC);
        }
        case TDateTime:
        case TDateTimeUtc:
        case TDateTimeOffset: {
            // The date and time as the value holds them, as bindable() writes them.
            const unsigned char *q = p + 1;
            const QDate d = QDate::fromJulianDay(unzig(getVarint(q)));
            const QTime t = QTime::fromMSecsSinceStartOfDay(int(getVarint(q)));
            char buf[19];
            if (const int size = putMoment(buf, d, t, false))
                return sqlite3_bind_text(st, n, buf, size, SQLITE_TRANSIENT);
            break;
        }
        default: break;
        }
        return bindValue(st, n, decodeValue(p), keep);
    }

private:
    static int bindValue(sqlite3_stmt *st, int n, const QVariant &value, QVarLengthArray<QByteArray, 16> &keep)
    {
        const QVariant v = bindable(value, Engine::SQLite);
        if (v.isNull() || !v.isValid())
            return sqlite3_bind_null(st, n);
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: return sqlite3_bind_int64(st, n, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: return sqlite3_bind_double(st, n, v.toDouble());
        case QMetaType::QByteArray:
            keep.append(v.toByteArray());
            return sqlite3_bind_blob(st, n, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
        default:
            keep.append(v.toString().toUtf8());
            return sqlite3_bind_text(st, n, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
        }
    }

    const QVariantList *values_ = nullptr;
    const EncodedParams *encoded_ = nullptr;
};

int Connection::exec(const QString &tsql, const QVariantList &params)
{
    refuseNul(tsql, tsql);
    ensureOpen();
    if (engine_ == Engine::SQLite) {
        const std::shared_ptr<const SqlScript> script = TSqlTranslator::translate(tsql, engine_, TSqlTranslator::parameterTypes(params));
        if (script->size() == 1 && script->front().kind == SqlStep::Kind::Statement && !script->front().returnsRows &&
            script->front().binds.isEmpty() && script->front().intoTable.isEmpty() && script->front().tableVariableDrop.isEmpty())
            if (sqlite3 *h = sqliteHandle(db_)) {
                if (!tableVariableDrops_.isEmpty())
                    dropTableVariables(tsql);
                return sqliteExec(h, script->front().sql, tsql, Binds(params));
            }
    }
    return runTranslated(tsql, params, true).affected;
}

Connection::Outcome Connection::runTranslated(const QString &tsql, const QVariantList &params, bool counted)
{
    refuseNul(tsql, tsql);
    ensureOpen();
    Outcome out;
    if (engine_ == Engine::SqlServer) {
        // The batches of the text's GO lines in turn, as SQL Server's tools send them; the first
        // that fails stops the rest. Each takes the next of the caller's values by its '?'. The
        // text's result is its last batch's: a result left open would keep the session busy.
        const std::shared_ptr<const SqlScript> batches = TSqlTranslator::translate(tsql, engine_);
        if (batches->size() == 1 && batches->front().repeat == 1) {
            out.rows = run(batches->front().sql, tsql, params, true, &out.affected, counted);
            return out;
        }
        qsizetype nextValue = 0;
        for (const SqlStep &batch : *batches) {
            const int n = countPlaceholders(batch.sql);
            const QVariantList values = params.mid(nextValue, n);
            nextValue += n;
            for (int round = 0; round < batch.repeat; ++round) {
                out.rows.reset();
                out.rows = run(batch.sql, tsql, values, true, &out.affected, counted);
            }
        }
        return out;
    }
    // A whole number past int is a bigint parameter, as SQL Server types it by its value.
    const std::shared_ptr<const SqlScript> script = TSqlTranslator::translate(tsql, engine_, TSqlTranslator::parameterTypes(params));
    if (!tableVariableDrops_.isEmpty())
        dropTableVariables(tsql);
    int nextParam = 0;
    QHash<QString, QVariant> variables; // the text's T-SQL variables, NULL until set
    QStringList madeTables;             // the drops of the table variables the text made
    // A flat parameter list is shared out over the statements by their '?' counts; a step that
    // uses variables says for each '?' what it binds.
    auto take = [&](const SqlStep &step) {
        if (step.binds.isEmpty()) {
            if (params.isEmpty())
                return QVariantList();
            const int n = countPlaceholders(step.sql);
            QVariantList p = params.mid(nextParam, n);
            nextParam += n;
            return p;
        }
        QVariantList p;
        p.reserve(step.binds.size());
        const int first = nextParam;
        int placed = 0;
        for (const QString &name : step.binds) {
            if (name.isEmpty()) {
                p << params.value(nextParam++);
            } else if (name.startsWith(u'#')) {
                p << params.value(first + name.mid(1).toInt());
                ++placed;
            } else {
                p << variables.value(name);
            }
        }
        nextParam += placed;
        return p;
    };
    auto callerParams = [](const SqlStep &step) {
        int n = 0;
        for (const QString &name : step.binds)
            n += name.isEmpty() || name.startsWith(u'#');
        return n;
    };
    // The placeholders of a branch that does not run still stand in the text: skip them.
    std::function<void(const SqlStep &)> skipStep = [&](const SqlStep &step) {
        nextParam += step.binds.isEmpty() ? countPlaceholders(step.sql) : callerParams(step);
        for (const SqlStep &s : step.thenSteps)
            skipStep(s);
        for (const SqlStep &s : step.elseSteps)
            skipStep(s);
    };
    auto skipSteps = [&](const SqlScript &steps) {
        for (const SqlStep &step : steps)
            skipStep(step);
    };
    // What a list of steps ends with: the last of them done, or a BREAK or CONTINUE of the loop
    // around it.
    enum class Flow { Next, Break, Continue };
    // A loop runs within the command timeout as a whole (see loopTimedOut).
    auto loopTimeout = [&] {
        return DbError(ErrorKind::Other,
                       QStringLiteral("Sorgu zaman aşımı süresi doldu: WHILE döngüsü %1 saniye içinde bitmedi ve durduruldu.")
                           .arg(loopSeconds()),
                       QString(), tsql);
    };
    // The condition of an IF or a WHILE: its SELECT gives 1 when it holds.
    auto holds = [&](const SqlStep &step) {
        const auto cond = run(step.sql, tsql, take(step), true, nullptr);
        return cond->next() && cond->value(0).toInt() != 0;
    };
    std::function<Flow(const SqlScript &)> runSteps = [&](const SqlScript &steps) {
        for (const SqlStep &step : steps) {
            if (loopDeadline_ > 0 && loopTimedOut())
                throw loopTimeout();
            if (step.kind == SqlStep::Kind::If) {
                Flow flow;
                if (holds(step)) {
                    flow = runSteps(step.thenSteps);
                    skipSteps(step.elseSteps);
                } else {
                    skipSteps(step.thenSteps);
                    flow = runSteps(step.elseSteps);
                }
                if (flow != Flow::Next)
                    return flow;
                continue;
            }
            if (step.kind == SqlStep::Kind::While) {
                // Each round binds the same parameters of the text: the condition's and the body's.
                const int first = nextParam;
                skipStep(step);
                const int after = nextParam;
                LoopDeadline deadline(*this);
                while (true) {
                    nextParam = first;
                    if (loopTimedOut())
                        throw loopTimeout();
                    try {
                        if (!holds(step) || runSteps(step.thenSteps) == Flow::Break)
                            break;
                    } catch (const DbError &e) {
                        // A statement the deadline interrupted: the loop's time is up.
                        if (loopTimedOut() && (e.nativeCode() == u"9" || e.nativeCode() == u"57014"))
                            throw loopTimeout();
                        throw;
                    }
                }
                if (deadline.end())
                    throw loopTimeout();
                nextParam = after;
                continue;
            }
            if (step.kind == SqlStep::Kind::Break)
                return Flow::Break;
            if (step.kind == SqlStep::Kind::Continue)
                return Flow::Continue;
            if (step.kind == SqlStep::Kind::EndBatch) {
                variables.clear(); // a GO line: the next batch declares its own
                continue;
            }
            if (step.kind == SqlStep::Kind::Assign) {
                // SELECT @a = x FROM ..: the last row's values; no row leaves them as they were.
                auto q = run(step.sql, tsql, take(step), true, nullptr);
                while (q->next())
                    for (int k = 0; k < step.assigns.size(); ++k)
                        variables.insert(step.assigns[k], q->value(k));
                continue;
            }
            int affected = 0;
            const QVariantList values = take(step);
            if (!step.intoTable.isEmpty()) {
                // Made and filled as one: a SELECT that fails leaves no table behind.
                run(QStringLiteral("SAVEPOINT tov_into"), tsql, {}, true, nullptr);
                try {
                    createIntoTable(step, tsql);
                    run(QStringLiteral("INSERT INTO %1 %2").arg(step.intoTable, step.sql), tsql, values, true, &affected);
                } catch (...) {
                    try {
                        run(QStringLiteral("ROLLBACK TO tov_into"), tsql, {}, true, nullptr);
                        run(QStringLiteral("RELEASE tov_into"), tsql, {}, true, nullptr);
                    } catch (const DbError &) {
                        // the first error is the one to report
                    }
                    throw;
                }
                run(QStringLiteral("RELEASE tov_into"), tsql, {}, true, nullptr);
                out.affected = affected;
                continue;
            }
            if (!step.tableVariableDrop.isEmpty() &&
                tableVariableDrops_.removeIf([&](const TableVariableDrop &d) { return d.sql == step.tableVariableDrop; }))
                dropTableVariable(step.tableVariableDrop, tsql); // an earlier text's, whose rows were read then
            if (pgTypes_ && !step.resultTypes.isEmpty())
                pgTypes_->askFormulas(step.resultTypes);
            auto q = run(step.sql, tsql, values, true, &affected);
            if (!step.tableVariableDrop.isEmpty())
                madeTables << step.tableVariableDrop;
            if (q->isSelect()) {
                out.rows = std::move(q);
                out.resultTypes = step.resultTypes;
            } else
                out.affected = affected;
        }
        return Flow::Next;
    };
    try {
        runSteps(*script);
    } catch (...) {
        out.rows.reset();
        endTableVariables(madeTables, tsql, nullptr, true);
        throw;
    }
    endTableVariables(madeTables, tsql, &out, false);
    return out;
}

void Connection::dropTableVariables(const QString &tsql)
{
    QVector<TableVariableDrop> left;
    for (TableVariableDrop &drop : std::exchange(tableVariableDrops_, {})) {
        if (!drop.reader.expired()) {
            left << std::move(drop);
            continue;
        }
        try {
            dropTableVariable(drop.sql, tsql);
        } catch (const DbError &) {
            left << std::move(drop);
        }
    }
    tableVariableDrops_ << left;
}

void Connection::dropTableVariable(const QString &sql, const QString &tsql)
{
    run(sql, tsql, {}, true, nullptr);
    // A rollback brings the table back: dropped again after it.
    if (inTransaction_)
        droppedInTransaction_.append(TableVariableDrop{sql, {}});
}

void Connection::endTableVariables(const QStringList &drops, const QString &tsql, Outcome *out, bool failed)
{
    if (drops.isEmpty())
        return;
    std::weak_ptr<const void> reader;
    if (out && out->rows) {
        out->tables = std::make_shared<const char>(0);
        reader = out->tables;
    }
    for (const QString &sql : drops)
        tableVariableDrops_.append(TableVariableDrop{sql, reader});
    if (failed && engine_ == Engine::PostgreSQL && inTransaction_)
        return;
    dropTableVariables(tsql);
}

// SELECT .. INTO on SQLite: the new table's columns take the names and declared types of the
// SELECT's result columns (a computed column the type of its item, where the translator could
// tell it), so decimals keep their scale and money stays money when the table is read or
// written as text.
void Connection::createIntoTable(const SqlStep &step, const QString &tsql)
{
    sqlite3 *h = sqliteHandle(db_);
    sqlite3_stmt *st = nullptr;
    const QByteArray text = step.sql.toUtf8();
    if (!h || sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        run(step.sql, tsql, {}, true, nullptr); // the engine's own complaint, as the statement gives it
        return;
    }
    QStringList columns, computed;
    QList<int> computedAt;
    for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        name.replace(u'"', QStringLiteral("\"\""));
        const char *decl = sqlite3_column_decltype(st, i);
        columns << (decl ? QStringLiteral("\"%1\" %2").arg(name, QString::fromUtf8(decl)) : QStringLiteral("\"%1\"").arg(name));
        if (!decl && i < step.intoTypes.size() && !step.intoTypes[i].isEmpty()) {
            computed << step.intoTypes[i];
            computedAt << i;
        }
    }
    sqlite3_finalize(st);
    // A computed column is declared with its item's T-SQL type, as SQL Server's SELECT .. INTO
    // makes it (money stays money, a quotient keeps its scale when written again).
    if (!computed.isEmpty() && liteTypes_) {
        const QStringList declared = liteTypes_->declaredTypes(computed);
        for (qsizetype k = 0; k < computedAt.size(); ++k)
            if (!declared[k].isEmpty())
                columns[computedAt[k]] += u' ' + declared[k];
    }
    run(QStringLiteral("CREATE %1TABLE %2 (%3)").arg(step.intoTemp ? QStringLiteral("TEMP ") : QString(), step.intoTable, columns.join(QStringLiteral(", "))),
        tsql, {}, true, nullptr);
}

namespace {
unsigned char convertFor(const QString &declared)
{
    int size = 0;
    switch (typeFromDeclared(declared, &size)) {
    case FieldType::DateTime: return TextToDateTime;
    case FieldType::Date: return TextToDate;
    case FieldType::Time: return TextToTime;
    default: return AsIs;
    }
}

// Marks a computed column money when its declared type is money; other types leave it as the
// values tell.
void markDeclaredMoney(ColumnInfo &c, const QString &declared)
{
    ColumnInfo typed;
    applyDeclared(typed, declared);
    if (typed.money) {
        c.type = typed.type;
        c.money = true;
        c.precision = typed.precision;
        c.scale = typed.scale;
    }
}
} // namespace

Query Connection::query(const QString &tsql, const QVariantList &params)
{
    Outcome outcome = runTranslated(tsql, params);
    std::unique_ptr<QSqlQuery> rows = std::move(outcome.rows);
    if (!rows || !rows->isSelect())
        throw DbError(ErrorKind::Other, QStringLiteral("Komut kayıt döndürmedi: %1").arg(tsql.left(200)), {}, tsql);

    Query result;
    result.engine_ = engine_;
    result.connection_ = this;
    result.sql_ = tsql;
    const QSqlRecord rec = rows->record();
    result.columns_.resize(rec.count());
    result.convert_.fill(AsIs, rec.count());
    sqlite3_stmt *stmt = nullptr;
    if (engine_ == Engine::SQLite) {
        const QVariant h = rows->result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt *const *>(h.data());
    }
    struct TypedColumn {
        int index;
        QString declared; // the money column it moves, if any
        QString formula;  // its T-SQL type formula
    };
    QVector<TypedColumn> typedColumns;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        ColumnInfo &c = result.columns_[i];
        c.name = f.name().toUpper();
        c.type = typeFromMeta(f.metaType().id());
        c.size = f.length() > 0 ? int(f.length()) : 0;
        c.nullable = f.requiredStatus() != QSqlField::Required;
        c.autoIncrement = f.isAutoValue();
        if (engine_ == Engine::PostgreSQL && f.typeID() == kPostgresInterval) {
            c.type = FieldType::DateTime;
            result.convert_[i] = IntervalToDateTime;
        }
        if (stmt) {
            if (const char *decl = sqlite3_column_decltype(stmt, i)) {
                const QString declared = QString::fromUtf8(decl);
                applyDeclared(c, declared);
                result.convert_[i] = convertFor(declared);
            } else if (!outcome.resultTypes.isEmpty()) {
                // A computed column: a date the expression gives, or a date column it moves, is
                // a date here too; money moved or summed stays money (SUM(TUTAR), TUTAR * 2).
                // Other numbers keep what the values tell.
                const QString declared = liteTypes_ ? liteTypes_->hintedDeclaredType(c.name, outcome.resultTypes) : QString();
                if (const unsigned char conv = declared.isEmpty() ? AsIs : convertFor(declared); conv != AsIs) {
                    int size = 0;
                    c.type = typeFromDeclared(declared, &size);
                    result.convert_[i] = conv;
                } else {
                    // The item's T-SQL type where the translator tells it (SUM(TUTAR) OVER (),
                    // CAST(.. AS DECIMAL(19,4))), else the type of the money column it moves;
                    // the formulas of all such columns are asked together below.
                    const auto hint = std::find_if(outcome.resultTypes.begin(), outcome.resultTypes.end(),
                                                   [&](const ResultColumnType &t) { return t.name == c.name; });
                    if (hint != outcome.resultTypes.end() && !hint->typeArgs.isEmpty())
                        typedColumns.append({i, declared, hint->typeArgs});
                    else if (!declared.isEmpty())
                        markDeclaredMoney(c, declared);
                }
            }
        } else if (engine_ == Engine::SqlServer && c.type == FieldType::Float && f.length() == 19 && f.precision() == 4) {
            // The ODBC driver describes money as decimal(19,4).
            markMoney(c);
        }
    }
    if (!typedColumns.isEmpty()) {
        QStringList formulas;
        for (const TypedColumn &t : typedColumns)
            formulas << t.formula;
        const QStringList typed = liteTypes_ ? liteTypes_->declaredTypes(formulas) : QStringList(formulas.size());
        for (qsizetype k = 0; k < typedColumns.size(); ++k) {
            const QString &declared = typed[k].isEmpty() ? typedColumns[k].declared : typed[k];
            ColumnInfo &c = result.columns_[typedColumns[k].index];
            int size = 0;
            if (!typed[k].isEmpty() && typeFromDeclared(typed[k], &size) == FieldType::Boolean)
                c.type = FieldType::Boolean; // CAST(.. AS BIT), a CASE of bits: SQL Server's bit
            else if (!declared.isEmpty())
                markDeclaredMoney(c, declared);
        }
    }
    if (pgTypes_)
        pgTypes_->describe(rows->result(), result.columns_, outcome.resultTypes);
    result.q_ = std::move(rows);
    result.tables_ = std::move(outcome.tables);
    return result;
}

QVariant Connection::scalar(const QString &tsql, const QVariantList &params)
{
    refuseNul(tsql, tsql);
    ensureOpen();
    // One value from SQLite is read straight from the engine: lookups are the program's most
    // frequent statements and need none of the result machinery.
    if (engine_ == Engine::SQLite && params.isEmpty()) {
        const std::shared_ptr<const SqlScript> script = TSqlTranslator::translate(tsql, engine_);
        if (script->size() == 1 && script->front().kind == SqlStep::Kind::Statement && script->front().binds.isEmpty() &&
            script->front().intoTable.isEmpty() && script->front().tableVariableDrop.isEmpty())
            if (sqlite3 *h = sqliteHandle(db_)) {
                if (!tableVariableDrops_.isEmpty())
                    dropTableVariables(tsql);
                return sqliteScalar(h, script->front().sql, tsql);
            }
    }
    Query q = query(tsql, params);
    if (!q.next())
        return {};
    return q.value(0);
}

QVariant Connection::sqliteScalar(sqlite3 *h, const QString &sql, const QString &tsql)
{
    for (auto *o : observers_)
        o->beforeStatement(*this, tsql);
    QElapsedTimer timer;
    timer.start();
    const QString sqlRun = faultBefore(sql, tsql, timer);
    if (faults_)
        if (auto e = faults_->beforeFetch(*this, tsql, 0))
            throw injectedError(*e, tsql);
    // Lookups repeat: the statement is kept per text, as the statements without a result are.
    sqlite3_stmt *st = statements_.value(sqlRun);
    bool kept = st != nullptr;
    int rc = SQLITE_OK;
    if (!st) {
        const QByteArray text = sqlRun.toUtf8();
        const char *tail = nullptr;
        rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail);
        if (rc == SQLITE_OK && st && !(tail && QByteArray(tail).trimmed().size() > 0)) {
            if (statements_.size() >= 64)
                finalizeStatements();
            statements_.insert(sqlRun, st);
            kept = true;
        }
    }
    // A kept statement is reset for its next use; any other is finalized.
    auto release = [&] {
        if (kept)
            sqlite3_reset(st);
        else
            sqlite3_finalize(st);
    };
    QVariant value;
    if (rc == SQLITE_OK && st) {
        const SqliteDeadline deadline(*this, h);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_count(st) > 0) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER: value = qlonglong(sqlite3_column_int64(st, 0)); break;
            case SQLITE_FLOAT: value = sqlite3_column_double(st, 0); break;
            case SQLITE_BLOB:
                value = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
                break;
            case SQLITE_TEXT: {
                const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                                    sqlite3_column_bytes(st, 0));
                value = s;
                if (const char *decl = sqlite3_column_decltype(st, 0)) {
                    if (const unsigned char conv = convertFor(QString::fromLatin1(decl)); conv != AsIs) {
                        const QDateTime dt = parseSqliteDateTime(s);
                        if (dt.isValid())
                            value = conv == TextToDate ? QVariant(dt.date()) : conv == TextToTime ? QVariant(dt.time()) : QVariant(dt);
                    }
                }
                break;
            }
            default: break;
            }
            rc = SQLITE_OK;
        } else if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    const qint64 micros = timer.nsecsElapsed() / 1000;
    if (rc != SQLITE_OK) {
        const int ext = sqlite3_extended_errcode(h);
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        release();
        DbError err = classifiedError(Engine::SQLite, QString::number(ext), message, conversionText(QString::number(ext), message), false, tsql);
        for (auto *o : observers_)
            o->afterStatement(*this, tsql, micros, -1, &err);
        throw err;
    }
    release();
    for (auto *o : observers_)
        o->afterStatement(*this, tsql, micros, -1, nullptr);
    return value;
}

int Connection::execNative(const QString &sql, const QVariantList &params)
{
    refuseNul(sql, sql);
    ensureOpen();
    if (engine_ == Engine::SQLite)
        if (sqlite3 *h = sqliteHandle(db_))
            return sqliteExec(h, sql, sql, Binds(params));
    int affected = 0;
    run(sql, sql, params, true, &affected, true);
    return affected;
}

int Connection::execNative(const QString &sql, const EncodedParams &params)
{
    if (engine_ == Engine::SQLite) {
        refuseNul(sql, sql);
        ensureOpen();
        if (sqlite3 *h = sqliteHandle(db_))
            return sqliteExec(h, sql, sql, Binds(params));
    }
    return execNative(sql, Binds(params).list());
}

// Statements without a result run on SQLite's own prepared statements, kept per text: a post
// writes the same INSERT or UPDATE for every row.
int Connection::sqliteExec(sqlite3 *h, const QString &sql, const QString &tsql, const Binds &params)
{
    for (auto *o : observers_)
        o->beforeStatement(*this, tsql);
    QElapsedTimer timer;
    timer.start();
    const QString sqlRun = faultBefore(sql, tsql, timer);
    sqlite3_stmt *st = statements_.value(sqlRun);
    int rc = SQLITE_OK;
    if (!st) {
        const QByteArray text = sqlRun.toUtf8();
        const char *tail = nullptr;
        rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail);
        // A text of several statements is left to the general path (the stand-in has had its say).
        if (rc == SQLITE_OK && tail && QByteArray(tail).trimmed().size() > 0) {
            sqlite3_finalize(st);
            st = nullptr;
            int affected = 0;
            ConnectionFaults *faults = std::exchange(faults_, nullptr);
            try {
                run(sqlRun, tsql, sqlRun == sql ? params.list() : QVariantList(), true, &affected);
            } catch (...) {
                faults_ = faults;
                throw;
            }
            faults_ = faults;
            return faultRows(sqlRun, affected);
        }
        if (rc == SQLITE_OK && st) {
            if (statements_.size() >= 64)
                finalizeStatements();
            statements_.insert(sqlRun, st);
        }
    }
    int changes = 0;
    const qsizetype bound = sqlRun == sql ? params.size() : 0;
    // Texts stay alive until the statement ran, so SQLite need not copy them.
    QVarLengthArray<QByteArray, 16> texts;
    if (rc == SQLITE_OK && st) {
        for (int i = 0; i < bound && rc == SQLITE_OK; ++i)
            rc = params.bind(st, i, texts);
        if (rc == SQLITE_OK) {
            const qint64 totalBefore = sqlite3_total_changes64(h);
            const SqliteDeadline deadline(*this, h);
            do
                rc = sqlite3_step(st);
            while (rc == SQLITE_ROW);
            if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
                // sqlite3_changes() keeps the count of the last statement that changed rows:
                // DDL and an UPDATE that met no row would report the one before.
                changes = sqlite3_total_changes64(h) == totalBefore ? 0 : sqlite3_changes(h);
            }
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    const qint64 micros = timer.nsecsElapsed() / 1000;
    if (rc != SQLITE_OK) {
        const int ext = sqlite3_extended_errcode(h);
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        DbError err = classifiedError(Engine::SQLite, QString::number(ext), message, conversionText(QString::number(ext), message), false, tsql);
        for (auto *o : observers_)
            o->afterStatement(*this, tsql, micros, -1, &err);
        throw err;
    }
    changes = faultRows(sqlRun, changes);
    for (auto *o : observers_)
        o->afterStatement(*this, tsql, micros, changes, nullptr);
    return changes;
}

void Connection::finalizeStatements()
{
    for (sqlite3_stmt *st : std::as_const(statements_))
        sqlite3_finalize(st);
    statements_.clear();
}

Query Connection::queryNative(const QString &sql, const QVariantList &params)
{
    refuseNul(sql, sql);
    Query result;
    result.engine_ = engine_;
    result.connection_ = this;
    result.sql_ = sql;
    result.q_ = run(sql, sql, params, true, nullptr);
    const QSqlRecord rec = result.q_->record();
    result.columns_.resize(rec.count());
    result.convert_.fill(AsIs, rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        result.columns_[i].name = rec.fieldName(i).toUpper();
        result.columns_[i].type = typeFromMeta(rec.field(i).metaType().id());
    }
    return result;
}

void Connection::transactionStep(TransactionStep step)
{
    ensureOpen();
    if (step != TransactionStep::Begin)
        noteResultTypeChanges(step == TransactionStep::Rollback ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    for (auto *o : observers_)
        o->beforeTransaction(*this, step);
    QString sql;
    switch (step) {
    case TransactionStep::Begin:
        sql = engine_ == Engine::SQLite       ? QStringLiteral("BEGIN IMMEDIATE")
              : engine_ == Engine::SqlServer ? QStringLiteral("BEGIN TRANSACTION")
                                             : QStringLiteral("BEGIN");
        break;
    case TransactionStep::Commit:
        sql = engine_ == Engine::SqlServer ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("COMMIT");
        break;
    case TransactionStep::Rollback:
        sql = engine_ == Engine::SqlServer ? QStringLiteral("ROLLBACK TRANSACTION") : QStringLiteral("ROLLBACK");
        break;
    }
    std::optional<DbError> injected;
    if (faults_)
        if (auto e = faults_->beforeTransaction(*this, step))
            injected = injectedError(*e, sql);
    QSqlQuery q(db_);
    // A server whose COMMIT fails has rolled the transaction back; SQLite keeps it open.
    if (injected && step == TransactionStep::Commit && engine_ != Engine::SQLite)
        q.exec(QStringLiteral("ROLLBACK"));
    if (injected || !q.exec(sql)) {
        DbError err = injected ? *injected : makeError(q.lastError(), sql);
        // A failed COMMIT on PostgreSQL has already rolled back; SQLite keeps the transaction
        // open only on BUSY, which the caller may retry by rolling back.
        if (step != TransactionStep::Begin && engine_ != Engine::SQLite) {
            inTransaction_ = false;
            tableVariableDrops_ << std::exchange(droppedInTransaction_, {});
        }
        for (auto *o : observers_)
            o->afterTransaction(*this, step, &err);
        throw err;
    }
    inTransaction_ = step == TransactionStep::Begin;
    if (step == TransactionStep::Rollback)
        tableVariableDrops_ << droppedInTransaction_;
    droppedInTransaction_.clear();
    for (auto *o : observers_)
        o->afterTransaction(*this, step, nullptr);
}

void Connection::begin()
{
    if (inTransaction_)
        throw DbError(ErrorKind::Other, QStringLiteral("Bu bağlantıda zaten açık bir işlem (transaction) var."));
    transactionStep(TransactionStep::Begin);
}

void Connection::commit()
{
    if (!inTransaction_)
        throw DbError(ErrorKind::Other, QStringLiteral("Onaylanacak açık bir işlem (transaction) yok."));
    transactionStep(TransactionStep::Commit);
}

void Connection::rollback()
{
    if (!inTransaction_)
        return;
    transactionStep(TransactionStep::Rollback);
}

QVariant Connection::lastInsertId() { return dialect().lastIdentity(); }

void Connection::addObserver(ConnectionObserver *observer)
{
    if (!observers_.contains(observer))
        observers_.append(observer);
}

void Connection::removeObserver(ConnectionObserver *observer) { observers_.removeAll(observer); }

} // namespace tov::db
