/*
 * Builds the message of a JSON error from a fixed detail and a path that grows at the front while
 * the exception travels outwards. The text is rebuilt on each change, so what() only returns a
 * stored string.
 */
#include "common/JsonError.h"

namespace quorvel {

// The base class is initialised first and copies the detail before it is moved into the member.
JsonError::JsonError(std::string detail)
    : std::runtime_error(detail)
    , m_detail(std::move(detail))
{
    rebuild();
}

void JsonError::prependKey(const std::string &key)
{
    m_path.insert(m_path.begin(), key);
    rebuild();
}

void JsonError::prependIndex(std::size_t index)
{
    m_path.insert(m_path.begin(), "[" + std::to_string(index) + "]");
    rebuild();
}

std::string JsonError::path() const
{
    std::string out;
    for (const std::string &part : m_path) {
        if (!out.empty() && part.front() != '[')
            out += '.';
        out += part;
    }
    return out;
}

QString JsonError::message() const { return QString::fromStdString(m_what); }

void JsonError::rebuild()
{
    const std::string where = path();
    m_what = where.empty() ? m_detail : "\"" + where + "\": " + m_detail;
}

} // namespace quorvel
