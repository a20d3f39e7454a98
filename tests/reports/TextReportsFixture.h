/*
 * Puts template runs into a known state and swaps the real outputs for a recorder. A test calls
 * record() to install the recorder, writes its template with writeTemplate(), runs it and then
 * reads outputs_. Without record() the recorder stays unused. The report settings are globals, so
 * SetUp resets them before each test and TearDown takes the recorder and the hosts out again.
 */
#pragma once
// Text-template runs: the report globals cleared, and outputs that record what they were handed
// instead of opening windows.
#include "ReportsFixture.h"
#include "core/Globals.h"
#include "reports/TextReports.h"
#include "reports/template/TemplateFiles.h"

#include <QDir>
#include <QFile>

namespace tov::test {

struct RecordedOutputs : tov::reports::TemplateOutputs {
    QStringList calls;
    QStringList lines;
    QString fileName;
    // Set by xml() and excel() alone and not cleared by the other outputs; the recorder does not
    // own it.
    tov::db::DataSet *detail = nullptr;
    void screen(const QStringList &l, const QString &f) override { record("screen", l, f); }
    void bandedScreen(const QString &f, tov::db::DataSet *) override { record("banded", {}, f); }
    void file(const QStringList &l) override { record("file", l, {}); }
    void xml(tov::db::DataSet *d) override
    {
        detail = d;
        record("xml", {}, {});
    }
    // The printer name is joined to the call, so an empty name is recorded as "printer:".
    void printer(const QStringList &l, const QString &f, const QString &p) override { record("printer:" + p, l, f); }
    void excel(tov::db::DataSet *d, const QString &f) override
    {
        detail = d;
        record("excel", {}, f);
    }
    void fastReport(const QString &f, tov::db::DataSet *) override { record("fastreport", {}, f); }
    void record(const QString &what, const QStringList &l, const QString &f)
    {
        // Calls add up over several runs while lines and fileName hold just the latest one, so a
        // test that runs more than once clears calls itself.
        calls << what;
        lines = l;
        fileName = f;
    }
};

class TextReportTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace tov::core;
        ListOutputType = 0;
        ModuleNo = 1;
        ReportConditions.clear();
        PageHeaderLine1.clear();
        PageHeaderLine2.clear();
        CurrentHotelName = QStringLiteral("Otel Deniz");
        tov::reports::reportHosts() = {};
    }
    void TearDown() override
    {
        // The recorder is a member of the test object, so the global pointer to it must go before
        // the object does.
        tov::reports::setTemplateOutputs(nullptr);
        tov::reports::reportHosts() = {};
        ReportsTest::TearDown();
    }
    void record() { tov::reports::setTemplateOutputs(&outputs_); }
    void writeTemplate(const QString &name, const QStringList &lines)
    {
        tov::reports::writeTemplateFile(tov::reports::templatePath(name), lines);
    }
    RecordedOutputs outputs_;
};

} // namespace tov::test
