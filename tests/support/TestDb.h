#pragma once
// Database fixtures: every database test is written once and runs on each engine of the run.
// SQLite always; PostgreSQL when TOVARIN_TEST_PG holds the connection string of a scratch
// server (scripts/test starts one and sets it; under CI a missing server fails the run).
#include "platform/db/Connection.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tov::test {

std::vector<tov::db::Engine> testEngines();
std::string engineParamName(const ::testing::TestParamInfo<tov::db::Engine> &info);

// A fresh empty database on one engine, dropped again when the object goes.
class ScratchDatabase {
public:
    explicit ScratchDatabase(tov::db::Engine engine);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    tov::db::Engine engine() const { return engine_; }
    // ADO-style connection string of the database.
    QString connectionString() const { return connectionString_; }
    // A folder that lives as long as the database (SQLite keeps its file there).
    QString folder() const { return dir_.path(); }

private:
    tov::db::Engine engine_;
    QTemporaryDir dir_;
    QString connectionString_;
    QString pgName_;
};

// Parameterized fixture: a scratch database and an open connection to it per test.
class EngineTest : public ::testing::TestWithParam<tov::db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    tov::db::Engine engine() const { return GetParam(); }
    tov::db::Connection &db() { return *connection_; }
    ScratchDatabase &scratch() { return *scratch_; }
    // Another connection to the same database (a second station).
    std::unique_ptr<tov::db::Connection> openSecond() const;

    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<tov::db::Connection> connection_;
};

} // namespace tov::test

#define TOV_ENGINE_TEST_SUITE(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(::tov::test::testEngines()),                  \
                             ::tov::test::engineParamName)
