#pragma once
// The process-wide timing trace: a few places report timing points (the standard list form when
// its list has opened, the main connection around each statement). One switch governs it; it is
// off from start to end unless something turns it on, and while it is off a call costs the test
// of one Boolean and nothing else.
#include <QString>
#include <functional>

namespace tov::core {

// The switch (off at start; nothing in the program turns it on).
inline bool TimingTraceOn = false;

// Where the points go while the switch is on: label, kind (0 a point, 1 a statement text) and the
// milliseconds since the previous point. Without a sink they go to standard error.
using TimingTraceSink = std::function<void(const QString &text, int kind, qint64 millisSincePrevious)>;
void SetTimingTraceSink(TimingTraceSink sink);

void TimingTracePoint(const QString &text, int kind);

// A timing point with a label.
inline void TimingTrace(const QString &text, int kind)
{
    if (TimingTraceOn)
        TimingTracePoint(text, kind);
}

// A timing point labelled with a statement text.
inline void TimingTraceSql(const QString &text) { TimingTrace(text, 1); }

} // namespace tov::core
