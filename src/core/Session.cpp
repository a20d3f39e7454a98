#include "core/Session.h"

#include <QHash>

namespace tov::core {

namespace {
QHash<int, QString> &panels()
{
    static QHash<int, QString> p;
    return p;
}
std::function<void(int, const QString &)> &handler()
{
    static std::function<void(int, const QString &)> h;
    return h;
}
} // namespace

void SetStatusText(const QString &text, int panel)
{
    panels()[panel] = text;
    if (handler())
        handler()(panel, text);
}

QString StatusText(int panel) { return panels().value(panel); }

void SetStatusTextHandler(std::function<void(int, const QString &)> h) { handler() = std::move(h); }

} // namespace tov::core
