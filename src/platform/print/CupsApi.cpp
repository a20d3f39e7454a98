/*
 * Resolves the libcups functions into one table at the first call and hands out the same pointer
 * afterwards.
 */
#include "platform/print/CupsApi.h"
#include "platform/ui/RuntimeLibrary.h"

#include <QDebug>

namespace tov::print::detail {

const CupsApi *libcups()
{
    static const CupsApi *const api = []() -> const CupsApi * {
        static CupsApi a;
        tov::ui::RuntimeLibrary library(QStringLiteral("cups"), 2);
        library.resolve(a.getDests2, "cupsGetDests2");
        library.resolve(a.getDest, "cupsGetDest");
        library.resolve(a.freeDests, "cupsFreeDests");
        library.resolve(a.createJob, "cupsCreateJob");
        library.resolve(a.startDocument, "cupsStartDocument");
        library.resolve(a.writeRequestData, "cupsWriteRequestData");
        library.resolve(a.finishDocument, "cupsFinishDocument");
        library.resolve(a.cancelJob2, "cupsCancelJob2");
        // One missing function is enough to give up the whole table, so callers test only the
        // returned pointer. The null result is kept too: the load is not tried again while the
        // program runs.
        if (!library.error().isEmpty()) {
            qWarning().noquote() << "printing is not available:" << library.error();
            return nullptr;
        }
        return &a;
    }();
    return api;
}

} // namespace tov::print::detail
