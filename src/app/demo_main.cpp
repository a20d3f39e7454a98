// Fills a new embedded database in a program folder with the demonstration hotel, so the station
// can be tried without a hotel database: tovarin-demo [program folder]
#include "StdForms/Screens.h"
#include "core/SDM.h"
#include "doorcard/DemoData.h"
#include "doorcard/Program.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    tov::ui::PinLocalTimeZone();
    if (argc > 1)
        qputenv("TOVARIN_HOME", QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace tov::core;
    tov::doorcard::SetStationProgramValues();
    tov::stdforms::InstallScreens();
    try {
        TFSDM sdm;
        sdm.DataModuleCreate();
        const int guests = tov::doorcard::LoadDemoHotel(tov::ui::today());
        std::printf("demo hotel: %d guest rows written\n", guests);
    } catch (const tov::ui::SilentAbort &) {
        std::fprintf(stderr, "demo hotel: stopped\n");
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo hotel: %s\n", e.what());
        return 1;
    }
    return 0;
}
