// Program entry of the door-card station.
#include "doorcard/Program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return tov::doorcard::RunStation();
}
