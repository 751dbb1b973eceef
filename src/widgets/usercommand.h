#pragma once
// Work the user started, by a click, a key, a drop or a timer of theirs: an
// error meant for the user (an exception whose message is for them) is told
// here, in the application's error box, where the work began, and the
// program goes on. None of it unwinds through the toolkit's own frames.
#include <QPointer>
#include <QWidget>

#include <exception>
#include <type_traits>
#include <utility>

void TellUserOfError(QWidget* parent, const std::exception& error);

template <class F>
void RunUserCommand(QWidget* parent, F&& work)
{
    try {
        std::forward<F>(work)();
    } catch (const std::exception& error) {
        TellUserOfError(parent, error);
    }
}

// Calls work with a signal's arguments, or with none when it takes none (a
// timer's timeout carries one that no handler wants).
template <class F, class... A>
void CallWithArguments(F& work, A&&... args)
{
    if constexpr (std::is_invocable_v<F&, A...>)
        work(std::forward<A>(args)...);
    else
        work();
}

// The same as a slot, for each call; the box belongs to parent while it lives.
template <class F>
auto UserCommand(QWidget* parent, F work)
{
    return [parent = QPointer<QWidget>(parent), work = std::move(work)](auto&&... args) mutable {
        RunUserCommand(parent, [&] { CallWithArguments(work, std::forward<decltype(args)>(args)...); });
    };
}
