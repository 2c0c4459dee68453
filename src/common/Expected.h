#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace quorvel {

// The error half of an Expected: a text meant for the person who reads it.
struct Error {
    QString message;
};

inline Error makeError(QString message) { return Error{std::move(message)}; }

// A value or the reason there is none, for operations whose failure the caller
// turns into a status line or a log line (std::expected is C++23).
template <class T>
class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T &value() & { return std::get<0>(m_state); }
    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    // Empty while there is a value, so a message can be built before the check.
    QString error() const { return hasValue() ? QString() : std::get<1>(m_state).message; }

private:
    std::variant<T, Error> m_state;
};

template <>
class Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : m_error(std::move(error.message)) {}

    bool hasValue() const { return !m_error.has_value(); }
    explicit operator bool() const { return hasValue(); }
    QString error() const { return m_error.value_or(QString()); }

private:
    std::optional<QString> m_error;
};

} // namespace quorvel
