#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <atomic>

namespace tov::test {

using tov::db::Connection;
using tov::db::ConnectionString;
using tov::db::DbError;
using tov::db::Engine;
using tov::db::Query;

namespace {

QString pgAdminString() { return qEnvironmentVariable("TOVARIN_TEST_PG"); }

QString pgTemplateName() { return QStringLiteral("tovarin_template"); }

// One admin connection per test process; the template database (Turkish ICU collation and the
// citext extension) is made once per server, by whichever process comes first.
Connection &pgAdmin()
{
    static Connection admin;
    static bool ready = false;
    if (!ready) {
        admin.open(pgAdminString());
        Query probe = admin.queryNative(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {pgTemplateName()});
        const bool exists = probe.next();
        probe = Query();
        if (!exists) {
            const QString tmp = QStringLiteral("tovarin_tpl_%1").arg(QCoreApplication::applicationPid());
            try {
                admin.execNative(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                                                "ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'")
                                     .arg(tmp));
                {
                    ConnectionString cs = ConnectionString::parse(pgAdminString());
                    cs.set(QStringLiteral("Database"), tmp);
                    Connection t;
                    t.open(cs.toString());
                    t.execNative(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
                }
                admin.execNative(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(tmp, pgTemplateName()));
            } catch (const DbError &) {
                // Another process won the race; its template is as good.
                admin.execNative(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tmp));
            }
        }
        ready = true;
    }
    return admin;
}

} // namespace

std::vector<Engine> testEngines()
{
    std::vector<Engine> engines{Engine::SQLite};
    if (!pgAdminString().isEmpty())
        engines.push_back(Engine::PostgreSQL);
    else if (qEnvironmentVariable("CI") == u"true")
        qFatal("TOVARIN_TEST_PG is not set: the database tests must also run on PostgreSQL (use scripts/test).");
    return engines;
}

std::string engineParamName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : info.param == Engine::PostgreSQL ? "PostgreSQL" : "SqlServer";
}

ScratchDatabase::ScratchDatabase(Engine engine) : engine_(engine)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    if (engine == Engine::SQLite) {
        connectionString_ = QStringLiteral("Engine=SQLite;Data Source=") + dir_.filePath(QStringLiteral("test.db"));
        return;
    }
    if (engine != Engine::PostgreSQL)
        throw std::runtime_error("unsupported test engine");
    static std::atomic<int> counter{0};
    pgName_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
    Connection &admin = pgAdmin();
    admin.execNative(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(pgName_, pgTemplateName()));
    ConnectionString cs = ConnectionString::parse(pgAdminString());
    cs.set(QStringLiteral("Database"), pgName_);
    connectionString_ = cs.toString();
}

ScratchDatabase::~ScratchDatabase()
{
    if (!pgName_.isEmpty()) {
        try {
            pgAdmin().execNative(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
        } catch (...) {
        }
    }
}

void EngineTest::SetUp()
{
    scratch_ = std::make_unique<ScratchDatabase>(GetParam());
    connection_ = std::make_unique<Connection>();
    connection_->open(scratch_->connectionString());
}

void EngineTest::TearDown()
{
    connection_.reset();
    scratch_.reset();
}

std::unique_ptr<Connection> EngineTest::openSecond() const
{
    auto c = std::make_unique<Connection>();
    c->open(scratch_->connectionString());
    return c;
}

} // namespace tov::test
