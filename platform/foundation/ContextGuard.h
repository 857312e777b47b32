#pragma once

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

// Whether the owner of a callback is still there. A callback tied to a QObject context is
// dropped, never run, once the context is destroyed; a null context ties it to nothing, so it
// always runs. Classes that are no QObject tie their callbacks to a QObject member.
class ContextGuard {
public:
    explicit ContextGuard(const QObject* context = nullptr)
        : m_context(context)
        , m_tied(context != nullptr) {}

    bool isAlive() const { return !m_tied || !m_context.isNull(); }
    bool isTied() const { return m_tied; }

private:
    QPointer<const QObject> m_context;
    bool m_tied;
};

// The callback, dropped once the context is destroyed: for callbacks handed to code that takes
// no context itself (the core clients pass them through). An empty callback stays inert.
template <typename Callback> auto tiedToContext(const QObject* context, Callback callback) {
    return [guard = ContextGuard(context), callback = std::move(callback)](auto&&... args) {
        if (!guard.isAlive())
            return;
        if constexpr (std::is_constructible_v<bool, const Callback&>) {
            if (!callback)
                return;
        }
        callback(std::forward<decltype(args)>(args)...);
    };
}
