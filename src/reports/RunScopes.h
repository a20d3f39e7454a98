#pragma once
// Scopes the report windows run their queries in: the busy cursor, and a main connection that
// only reads (the engine refuses any change a report's text would make).
#include "core/SDM.h"
#include "StdForms/WaitWindow.h"

#include <exception>

namespace tov::reports {

struct BusyRun {
    BusyRun() { tov::stdforms::ShowBusyCursor(); }
    ~BusyRun() { tov::stdforms::RestoreCursor(); }
    BusyRun(const BusyRun &) = delete;
    BusyRun &operator=(const BusyRun &) = delete;
};

// The main connection reads only while the object lives.
struct ReadOnlyRun {
    ReadOnlyRun() { tov::core::FSDM->DB.setReadOnly(true); }
    ~ReadOnlyRun()
    {
        try {
            tov::core::FSDM->DB.setReadOnly(false);
        } catch (const std::exception &) {
            tov::core::FSDM->DB.close(); // a session that cannot be switched back starts again
        }
    }
    ReadOnlyRun(const ReadOnlyRun &) = delete;
    ReadOnlyRun &operator=(const ReadOnlyRun &) = delete;
};

} // namespace tov::reports
