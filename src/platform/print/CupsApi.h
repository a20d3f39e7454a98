#pragma once
// The entry points of libcups this folder calls, loaded at the first printer question (the
// program starts without libcups and the TLS, Kerberos and Avahi libraries it pulls in).
#include <cups/cups.h>

namespace tov::print::detail {

struct CupsApi {
    decltype(&cupsGetDests2) getDests2 = nullptr;
    decltype(&cupsGetDest) getDest = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsCreateJob) createJob = nullptr;
    decltype(&cupsStartDocument) startDocument = nullptr;
    decltype(&cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&cupsFinishDocument) finishDocument = nullptr;
    decltype(&cupsCancelJob2) cancelJob2 = nullptr;
};

// libcups, loaded once; null when it cannot be loaded (then the system has no printers).
const CupsApi *libcups();

} // namespace tov::print::detail
