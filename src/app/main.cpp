// Program entry of the door-card station.
#include "doorcard/Program.h"
#include "platform/ui/Clock.h"
#include "reports/StdFtp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    tov::ui::PinLocalTimeZone();
    QApplication app(argc, argv);
    // Report runs fetch missing or outdated layouts from the update server.
    tov::reports::InstallReportFtpTransfers();
    return tov::doorcard::RunStation();
}
