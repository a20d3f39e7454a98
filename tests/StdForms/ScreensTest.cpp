/*
 * Checks how log lines and data reports reach the text memos of a main window. Each test builds a
 * small window whose object names stand for the real one, registers it with SetMainForm, writes
 * through DebugLog or WidgetScreens and compares the memo text. The main form and the DebugMemoOn
 * switch are global, so the tests reset what they set before the window goes out of scope.
 */
#include "StdForms/Screens.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "platform/ui/Clock.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tov::core;
using namespace tov::stdforms;

namespace {

// The debug memo of a main window.
TEST(WidgetScreens, TheDebugLogEchoesIntoTheMemoOfTheActivePageOnlyWhileSwitchedOn)
{
    // A known time makes the stamp comparable; 9:05:07 must come out zero-padded as 09:05:07.
    tov::ui::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
    tov::ui::ScopedClock scope(clock);
    QWidget main;
    main.setObjectName(QStringLiteral("FMain"));
    auto *layout = new QVBoxLayout(&main);
    auto *pages = new QTabWidget(&main);
    pages->setObjectName(QStringLiteral("PCMain"));
    auto *sql = new QPlainTextEdit;
    // Only the window is handed over, so the memos have to be found by these names.
    sql->setObjectName(QStringLiteral("mmoSQL"));
    auto *errors = new QPlainTextEdit;
    errors->setObjectName(QStringLiteral("mmoSQLError"));
    pages->addTab(sql, QStringLiteral("SQL"));
    pages->addTab(errors, QStringLiteral("Hatalar"));
    layout->addWidget(pages);
    SetMainForm(&main);
    main.show();

    DebugMemoOn = false;
    DebugLog(QStringLiteral("kapalı"));
    EXPECT_TRUE(sql->toPlainText().isEmpty());

    DebugMemoOn = true;
    DebugLog(QStringLiteral("SELECT 1"));
    DebugLog(QStringLiteral("SELECT 2"));
    DebugLog(QStringLiteral("hata"), true); // page 0 shows no errors
    // The newest line stands on top, and the error line is absent.
    EXPECT_EQ(sql->toPlainText(), QStringLiteral("09:05:07 : SELECT 2\n09:05:07 : SELECT 1"));
    EXPECT_TRUE(errors->toPlainText().isEmpty());

    pages->setCurrentIndex(1);
    DebugLog(QStringLiteral("hata"), true);
    DebugLog(QStringLiteral("SELECT 3"));
    // The error alone arrived: with page 1 in front, SELECT 3 appears in neither memo.
    EXPECT_EQ(errors->toPlainText(), QStringLiteral("09:05:07 : hata"));
    EXPECT_FALSE(sql->toPlainText().contains(QStringLiteral("SELECT 3")));

    // A full memo starts again.
    pages->setCurrentIndex(0);
    QStringList many;
    // 5001 lines are past the limit, so the next entry replaces them all instead of joining them.
    for (int i = 0; i < 5001; ++i)
        many << QString::number(i);
    sql->setPlainText(many.join(u'\n'));
    DebugLog(QStringLiteral("yeni"));
    EXPECT_EQ(sql->toPlainText(), QStringLiteral("09:05:07 : yeni"));

    DebugMemoOn = false;
    SetMainForm(nullptr);
}

// A dataset's report of values that cannot be stored goes into the main form's SQL memo.
TEST(WidgetScreens, TheInvalidDataReportGoesIntoTheSqlMemo)
{
    QWidget main;
    main.setObjectName(QStringLiteral("FMain"));
    auto *sql = new QPlainTextEdit(&main);
    sql->setObjectName(QStringLiteral("mmoSQL"));
    SetMainForm(&main);
    WidgetScreens screens;
    // Unlike the debug log, reports carry no time stamp and are added at the end.
    screens.appendToSqlMemo(QStringLiteral("bir\niki"));
    screens.appendToSqlMemo(QStringLiteral("üç"));
    EXPECT_EQ(sql->toPlainText(), QStringLiteral("bir\niki\nüç"));
    SetMainForm(nullptr);
    // The window is renamed too, so it cannot be found under FMain either.
    main.setObjectName(QStringLiteral("FBaska"));
    screens.appendToSqlMemo(QStringLiteral("dört")); // no main form: nothing, no failure
    EXPECT_FALSE(sql->toPlainText().contains(QStringLiteral("dört")));
}

} // namespace
