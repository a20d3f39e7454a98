#include "doorcard/Program.h"
#include "core/Globals.h"

#include <QCoreApplication>

namespace tov::doorcard {

void SetStationProgramValues()
{
    using namespace tov::core;
    ProgramIniSection = QStringLiteral("Hotel");
    ConfigProgName = QStringLiteral("HOTEL");
    ProductCaption = QStringLiteral("Tovarin v4");
    ModuleNo = 1;
    QCoreApplication::setApplicationName(QStringLiteral("Tovarin Kapı Kart Bas"));
}

} // namespace tov::doorcard
