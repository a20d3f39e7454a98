/*
 * Loads the library at construction and resolves its entry points by name; error_ keeps the first
 * failure, so after a failed load lookups give null and the load message stays.
 */
#include "platform/ui/RuntimeLibrary.h"

namespace tov::ui {

RuntimeLibrary::RuntimeLibrary(const QString &name, int majorVersion) : library_(name, majorVersion)
{
    if (!library_.load())
        error_ = library_.errorString();
}

QFunctionPointer RuntimeLibrary::address(const char *symbol)
{
    if (!library_.isLoaded())
        return nullptr;
    const QFunctionPointer fn = library_.resolve(symbol);
    if (!fn && error_.isEmpty())
        error_ = library_.fileName() + QStringLiteral(": ") + QString::fromLatin1(symbol) + QStringLiteral(" bulunamadı");
    return fn;
}

} // namespace tov::ui
