#pragma once

#include <functional>
#include <utility>

namespace quorvel {

// The registration of one auth-state listener. Ends when removed or destroyed,
// whichever comes first; moving it moves the registration.
class AuthSubscription {
public:
    AuthSubscription() = default;
    explicit AuthSubscription(std::function<void()> remove) : m_remove(std::move(remove)) {}
    ~AuthSubscription() { remove(); }

    AuthSubscription(AuthSubscription &&other) noexcept : m_remove(std::exchange(other.m_remove, {})) {}
    AuthSubscription &operator=(AuthSubscription &&other) noexcept
    {
        if (this != &other) {
            remove();
            m_remove = std::exchange(other.m_remove, {});
        }
        return *this;
    }
    AuthSubscription(const AuthSubscription &) = delete;
    AuthSubscription &operator=(const AuthSubscription &) = delete;

    bool isActive() const { return bool(m_remove); }
    void remove()
    {
        if (auto remove = std::exchange(m_remove, {}))
            remove();
    }

private:
    std::function<void()> m_remove;
};

} // namespace quorvel
