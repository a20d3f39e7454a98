// Test entry shared by every test program: a headless QApplication, so widget tests and
// database tests run the same way on a machine without a display.
#include "platform/db/TSqlTranslator.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TOVARIN_SOURCE_DIR"))
        qputenv("TOVARIN_SOURCE_DIR", TOV_SOURCE_DIR);
    QApplication app(argc, argv);
    // The databases the program's statements name beside the main one, as its data module sets them.
    tov::db::TSqlTranslator::setDatabaseNames({QStringLiteral("RAZEZOVURI"), QStringLiteral("STD_REPORTS")});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
