#pragma once
// Every event handler of the program runs guarded: the silent abort ends it quietly, any other
// exception is shown in the application's exception box (prompts().showException), and nothing
// ever propagates into Qt's event loop.
#include <QObject>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tov::ui {

// Ends the current operation without a word. The error routines throw it after they have shown
// their message; a three-way confirmation throws it on Cancel.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override;
};

// Deals with the exception being handled; call it only inside a catch block.
void handleCurrentException() noexcept;

void runGuarded(const std::function<void()> &handler) noexcept;

template <class F>
void guarded(F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        handleCurrentException();
    }
}

namespace detail {

template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWithPrefix(std::index_sequence<I...>)
{
    return std::is_invocable_v<F &, decltype(std::get<I>(std::declval<Tuple &>()))...>;
}

// Calls f with as many of the signal's leading arguments as it takes, as Qt does for slots.
template <std::size_t N, class F, class Tuple>
void invokeWithLongestPrefix(F &f, Tuple &args)
{
    if constexpr (invocableWithPrefix<F, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { std::invoke(f, std::get<I>(args)...); }(
            std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "connectGuarded: the slot cannot be called with the signal's arguments");
        if constexpr (N > 0)
            invokeWithLongestPrefix<N - 1>(f, args);
    }
}

} // namespace detail

// QObject::connect for a callable slot that runs guarded. The slot may take fewer arguments
// than the signal carries. The connection ends with `context`.
template <class Sender, class Signal, class Slot>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context, Slot &&slot,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [slot = std::forward<Slot>(slot)](auto &&...args) mutable {
            auto tuple = std::forward_as_tuple(args...);
            guarded([&] { detail::invokeWithLongestPrefix<sizeof...(args)>(slot, tuple); });
        },
        type);
}

} // namespace tov::ui
