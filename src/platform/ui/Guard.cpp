/*
 * Turns an exception caught by guarded() into silence or a message box by rethrowing it to find
 * its type; called with no exception in flight, the rethrow would terminate the program.
 */
#include "platform/ui/Guard.h"

#include "platform/ui/Prompt.h"

#include <QtGlobal>

namespace tov::ui {

const char *SilentAbort::what() const noexcept { return "operation aborted"; }

void handleCurrentException() noexcept
{
    QString text;
    try {
        throw;
    } catch (const SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    // The box itself must not let anything out either.
    try {
        prompts().showException(text);
    } catch (...) {
        qCritical("%s", qUtf8Printable(text));
    }
}

void runGuarded(const std::function<void()> &handler) noexcept
{
    guarded([&] {
        // Calling an empty std::function throws, and the user would see that as an error; here it
        // counts as nothing to do.
        if (handler)
            handler();
    });
}

} // namespace tov::ui
