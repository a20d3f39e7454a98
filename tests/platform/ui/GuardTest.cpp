/*
 * Checks the guard around event handlers, which ends a handler quietly on SilentAbort and shows
 * other exceptions in a box instead of passing them to the caller. guarded and runGuarded wrap a
 * direct call; connectGuarded gives a slot the same protection when Qt delivers the signal. The
 * box goes to the prompt service installed at that time, so the tests install a ScriptedPrompts
 * and read its log afterwards.
 */
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace tov::ui;

namespace {

class GuardTest : public ::testing::Test {
protected:
    // answers_ has to stay above install_: members are destroyed in reverse order, so the service
    // outlives its installation.
    ScriptedPrompts answers_;
    ScopedPrompts install_{answers_};
};

// An exception box that fails itself.
class BrokenBox : public ScriptedPrompts {
public:
    void showException(const QString &) override { throw std::runtime_error("the box broke"); }
};

// Handles pending events in slices of up to 20 ms until done() holds or about five seconds have
// passed. It returns a last reading of done(), so a timeout comes back as false.
template <class Pred>
bool processEventsUntil(Pred done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST_F(GuardTest, SilentAbortEndsTheHandlerQuietly)
{
    bool after = false;
    guarded([&] {
        throw SilentAbort();
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_TRUE(answers_.log().isEmpty());
}

TEST_F(GuardTest, OtherExceptionsAreShownOnceWithTheirText)
{
    struct Case {
        std::function<void()> handler;
        const char *shown;
    };
    // Exception texts are taken as UTF-8, which the Turkish case checks. An int carries no text,
    // so it gets a fixed one.
    const Case cases[] = {
        {[] { throw std::runtime_error("Silinemez!"); }, "Silinemez!"},
        {[] { throw std::invalid_argument("Kart okunamadı: oda 101"); }, "Kart okunamadı: oda 101"},
        {[] { throw 42; }, "Unknown error"},
    };
    for (const Case &c : cases) {
        // A new service for each case hides the fixture's, so its log starts empty and can be
        // checked for exactly one entry.
        ScriptedPrompts box;
        ScopedPrompts use(box);
        EXPECT_NO_THROW(runGuarded(c.handler));
        EXPECT_EQ(box.exceptions(), QStringList{QString::fromUtf8(c.shown)});
        ASSERT_EQ(box.log().size(), 1);
        EXPECT_EQ(box.log()[0].kind, PromptKind::Exception);
    }
}

TEST_F(GuardTest, NothingEscapesWhenTheExceptionBoxFails)
{
    // The box throws a second exception while the guard is still dealing with the first, and that
    // one must be stopped as well.
    BrokenBox broken;
    ScopedPrompts use(broken);
    EXPECT_NO_THROW(guarded([] { throw std::runtime_error("first"); }));
}

TEST_F(GuardTest, NormalHandlerRunsAndShowsNothing)
{
    int runs = 0;
    runGuarded([&] { ++runs; });
    runGuarded({}); // an empty handler is no handler
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(answers_.log().isEmpty());
}

TEST_F(GuardTest, ConnectedSlotsRunGuardedWithTheSignalsArguments)
{
    QPushButton button;
    QLineEdit edit;
    QObject context;
    QStringList seen;
    connectGuarded(&edit, &QLineEdit::textChanged, &context, [&](const QString &text) {
        seen << text;
        if (text == "boom")
            throw std::runtime_error("Geçersiz değer");
        if (text == "quiet")
            throw SilentAbort();
    });
    // clicked(bool) to a slot that takes nothing.
    connectGuarded(&button, &QPushButton::clicked, &context, [&] { throw std::logic_error("Yetkiniz yok"); });

    EXPECT_NO_THROW(edit.setText("ok"));
    EXPECT_NO_THROW(edit.setText("quiet"));
    EXPECT_NO_THROW(edit.setText("boom"));
    EXPECT_NO_THROW(button.click());
    // The slot notes the text before it throws, so three entries show that an exception does not
    // end the connection. "quiet" is seen here but leaves no box in the next check.
    EXPECT_EQ(seen, QStringList({"ok", "quiet", "boom"}));
    EXPECT_EQ(answers_.exceptions(), QStringList({"Geçersiz değer", "Yetkiniz yok"}));
}

TEST_F(GuardTest, NothingEscapesIntoTheEventLoop)
{
    // A queued timer slot throws from inside Qt's event dispatch; an escaping exception
    // would end the test program.
    QObject context;
    QTimer timer;
    timer.setSingleShot(true);
    connectGuarded(&timer, &QTimer::timeout, &context, [] { throw std::runtime_error("zamanlayıcı"); });
    // A zero timeout fires only when events are processed, so the slot throws inside
    // processEventsUntil and not here.
    timer.start(0);
    ASSERT_TRUE(processEventsUntil([&] { return !answers_.exceptions().isEmpty(); }));
    EXPECT_EQ(answers_.exceptions(), QStringList{"zamanlayıcı"});

    // Queued connection across the event loop, with an argument.
    QLineEdit edit;
    QString got;
    connectGuarded(
        &edit, &QLineEdit::textChanged, &context,
        [&](const QString &t) {
            got = t;
            throw SilentAbort();
        },
        Qt::QueuedConnection);
    // With a queued connection setText returns before the slot has run; got stays empty until the
    // loop delivers the call with its own copy of the text.
    edit.setText("kuyruk");
    ASSERT_TRUE(processEventsUntil([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, "kuyruk");
    EXPECT_EQ(answers_.exceptions().size(), 1);
}

TEST_F(GuardTest, ConnectionEndsWithItsContext)
{
    QPushButton button;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    connectGuarded(&button, &QPushButton::clicked, context.get(), [&] { ++calls; });
    button.click();
    // Qt drops a connection when its context object is destroyed, so the second click must leave
    // the count at 1.
    context.reset();
    button.click();
    EXPECT_EQ(calls, 1);
}
