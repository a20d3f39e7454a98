#pragma once
// What a benchmark of the station's own routines sets up first, as the program entry does: the
// local time zone pinned, an offscreen display, a program folder of its own that is removed at
// the end, and the station's program values.

#include "doorcard/Program.h"
#include "platform/ui/Clock.h"

#include <QApplication>
#include <QTemporaryDir>

struct BenchHome {
    BenchHome()
    {
        tov::ui::PinLocalTimeZone();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("TOVARIN_HOME", home.path().toLocal8Bit());
    }
    QTemporaryDir home;
};

// Members are made in order: the environment is set before the application reads it.
struct BenchStation : BenchHome {
    BenchStation(int &argc, char **argv) : app(argc, argv) { tov::doorcard::SetStationProgramValues(); }
    QApplication app;
};
