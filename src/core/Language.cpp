#include "core/Language.h"

namespace tov::core {

namespace {
std::function<QString(const QString &)> &translator()
{
    static std::function<QString(const QString &)> t;
    return t;
}
} // namespace

QString Translate(const QString &text) { return translator() ? translator()(text) : text; }

void SetTranslator(std::function<QString(const QString &)> t) { translator() = std::move(t); }

} // namespace tov::core
