#pragma once

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

// A JSON document that does not have the shape a record needs, or a value that
// cannot be written. Carries the path to the offending key ("players[2].hypothesis")
// so the message names it.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(std::string detail);

    // Called by each enclosing reader on the way out, innermost key first.
    void prependKey(const std::string &key);
    void prependIndex(std::size_t index);

    const std::string &detail() const { return m_detail; }
    std::string path() const;
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    void rebuild();

    std::string m_detail;
    std::vector<std::string> m_path; // keys as "name", indexes as "[3]"
    std::string m_what;
};

} // namespace quorvel
