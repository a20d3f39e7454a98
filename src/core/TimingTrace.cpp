#include "core/TimingTrace.h"

#include <QElapsedTimer>
#include <cstdio>

namespace tov::core {

namespace {

TimingTraceSink &sink()
{
    static TimingTraceSink s;
    return s;
}

} // namespace

void SetTimingTraceSink(TimingTraceSink s) { sink() = std::move(s); }

void TimingTracePoint(const QString &text, int kind)
{
    static QElapsedTimer since;
    const qint64 millis = since.isValid() ? since.restart() : (since.start(), 0);
    if (sink()) {
        sink()(text, kind, millis);
        return;
    }
    std::fprintf(stderr, "[trace %d] +%lld ms %s\n", kind, static_cast<long long>(millis), text.toUtf8().constData());
}

} // namespace tov::core
