/*
 * Converts between bytes and JSON documents, and between single values and Qt types. Errors take
 * two routes: the typed readers and value makers throw JsonError, while parsing, capped
 * serializing and the file functions return an Expected. Nesting is bounded by kMaxDepth in both
 * directions, by BoundedBuilder while parsing and by depth() before a capped write. With the same
 * byte cap, what writeFile() accepts is therefore also within the limits of readFile().
 */
#include "common/Json.h"

#include "common/AtomicFile.h"
#include "common/Numbers.h"
#include "common/RegularFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::Json {

namespace {

const char *kindName(const Value &value)
{
    switch (value.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::object: return "an object";
    case Value::value_t::array: return "an array";
    case Value::value_t::string: return "a string";
    case Value::value_t::boolean: return "a boolean";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

// Being marked noreturn lets readInteger() end on this call without a return statement.
[[noreturn]] void wrongKind(const char *expected, const Value &value)
{
    throw JsonError(std::string("expected ") + expected + ", found " + kindName(value));
}

// Seconds between 1970-01-01 and 2001-01-01, the epoch of small numeric dates.
constexpr qint64 kReferenceEpochOffset = 978307200;

} // namespace

// An explicit null counts as missing, as it does in optional(). The result refers into the object,
// so it is valid only while the object lives and that entry stays in place.
const Value &required(const Value &object, const char *key)
{
    expectObject(object);
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw JsonError(std::string("missing required key \"") + key + "\"");
    return *it;
}

// Gives a null pointer both for an absent key and for an explicit null, but still throws when the
// value is not an object at all.
const Value *optional(const Value &object, const char *key)
{
    expectObject(object);
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void expectObject(const Value &value)
{
    if (!value.is_object())
        wrongKind("an object", value);
}

void expectArray(const Value &value)
{
    if (!value.is_array())
        wrongKind("an array", value);
}

QString readString(const Value &value)
{
    if (!value.is_string())
        wrongKind("a string", value);
    return QString::fromStdString(value.get_ref<const std::string &>());
}

double readDouble(const Value &value)
{
    if (!value.is_number())
        wrongKind("a number", value);
    return value.get<double>();
}

float readFloat(const Value &value)
{
    const double number = readDouble(value);
    // Converting a double beyond the float range is undefined behaviour, so 1e39 is refused before
    // the cast; the limit is about 3.4e38.
    if (std::isfinite(number) && std::fabs(number) > double(std::numeric_limits<float>::max()))
        throw JsonError("number out of the 32-bit range");
    return float(number);
}

// Takes a whole number in any form the library stores it: 3 and 3.0 both give 3, while 3.5 throws.
qint64 readInteger(const Value &value)
{
    // is_number_integer() is true for unsigned values as well. They are left out here because they
    // can exceed qint64 and need the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw JsonError("integer out of the 64-bit range");
        return qint64(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return qint64(number);
        throw JsonError("expected a whole number");
    }
    wrongKind("an integer", value);
}

bool readBool(const Value &value)
{
    if (!value.is_boolean())
        wrongKind("a boolean", value);
    return value.get<bool>();
}

// Accepts a number of seconds or an ISO 8601 string with a zone, and returns the moment in UTC
// either way.
QDateTime readDate(const Value &value)
{
    if (value.is_number()) {
        const double seconds = value.get<double>();
        if (!std::isfinite(seconds))
            throw JsonError("date is not a finite number");
        // Numbers above 1e9 count as seconds since 1970, the rest as seconds since 2001:
        // 1700000000 stays as it is, while 700000000 becomes 1678307200.
        const double sinceUnixEpoch = seconds > 1e9 ? seconds : seconds + double(kReferenceEpochOffset);
        const double ms = std::floor(sinceUnixEpoch * 1000.0 + 0.5);
        // Has to come before the cast, which is undefined for a value qint64 cannot hold. The
        // bound lies below 2^63, about 9.22e18.
        if (std::fabs(ms) > 8.64e18)
            throw JsonError("date out of range");
        return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    }
    if (!value.is_string())
        wrongKind("a date", value);

    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:?\d{2})$)"));
    const QString text = QString::fromStdString(value.get_ref<const std::string &>());
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        throw JsonError("expected an ISO 8601 date, found \"" + text.toStdString() + "\"");
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    // Padding and cutting give exactly three digits: .5 becomes 500 ms and .1239 becomes 123 ms,
    // so further digits are dropped, not rounded.
    if (m.capturedLength(7) > 0)
        ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern only counts digits; a month 13, a 30 February or a second 60 is caught here.
    if (!date.isValid() || !time.isValid())
        throw JsonError("invalid date \"" + text.toStdString() + "\"");
    int offsetSeconds = 0;
    const QString zone = m.captured(8);
    if (zone != QLatin1String("Z")) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        // For +05:30 the digits are 0530, which gives (5 * 60 + 30) * 60 = 19800 seconds.
        offsetSeconds = (digits.left(2).toInt() * 60 + digits.mid(2, 2).toInt()) * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offsetSeconds = -offsetSeconds;
    }
    // The written time is ahead of UTC by the offset, so the offset is taken away: 12:00 at +05:30
    // is 06:30 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

// Judges arrays only. A value of another kind passes, so this does not replace expectArray().
void expectAtMost(const Value &array, std::size_t max, const char *what)
{
    if (array.is_array() && array.size() > max)
        throw JsonError("too many " + std::string(what) + " (" + std::to_string(array.size()) + "; at most "
                        + std::to_string(max) + ")");
}

std::vector<std::optional<QString>> readOptionalStrings(const Value &array, std::size_t max, const char *what)
{
    // Comes first, so an oversized array is refused before any entry is converted.
    expectAtMost(array, max, what);
    return readOptionalStrings(array);
}

std::vector<std::optional<QString>> readOptionalStrings(const Value &array)
{
    // A null entry stays as an empty optional instead of being dropped, so positions are kept.
    // optionalStrings() writes it back as null.
    return list(array, [](const Value &entry) -> std::optional<QString> {
        if (entry.is_null())
            return std::nullopt;
        return readString(entry);
    });
}

Value string(const QString &text) { return Value(text.toStdString()); }

Value number(double value)
{
    // JSON has no notation for NaN or infinity, and the library would print null in their place.
    if (!std::isfinite(value))
        throw JsonError("cannot write a number that is not finite");
    return Value(value);
}

Value number(float value)
{
    if (!std::isfinite(value))
        throw JsonError("cannot write a number that is not finite");
    return Value(Numbers::floatAsDecimalDouble(value));
}

void putOptional(Value &object, const char *key, const std::optional<QString> &text)
{
    // An absent text adds no key at all, which optional() reads the same way as a null.
    if (text)
        object[key] = string(*text);
}

size_t hashOptional(const std::optional<QString> &text, size_t seed) noexcept
{
    // Mixing in the presence flag first keeps an absent text distinct from an empty one.
    seed = ::qHash(text.has_value(), seed);
    return text ? ::qHash(*text, seed) : seed;
}

Value optionalStrings(const std::vector<std::optional<QString>> &entries)
{
    Value array = Value::array();
    for (const auto &entry : entries)
        array.push_back(entry ? string(*entry) : Value(nullptr));
    return array;
}

// Writes whole seconds: 12:00:00.900 becomes 12:00:00Z, so a date read back can be up to a second
// earlier.
QString formatDate(const QDateTime &dateTime)
{
    const QDateTime utc = dateTime.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

Value date(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        throw JsonError("cannot write an invalid date");
    return string(formatDate(dateTime));
}

namespace {

// nlohmann's own document builder, stopped at the first object or array that
// would nest deeper than kMaxDepth. Its parser keeps its place in a heap stack,
// so only what is built afterwards recurses; with the bound that stays shallow.
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Value> {
    using Builder = nlohmann::detail::json_sax_dom_parser<Value>;

public:
    // True makes the library throw on a syntax error; parseAs() catches that to report the reason.
    explicit BoundedBuilder(Value &root) : Builder(root, true) {}

    // enter() runs first, so a level that is too deep is never built. Returning false makes the
    // parser stop.
    bool start_object(std::size_t size) { return enter() && Builder::start_object(size); }
    bool start_array(std::size_t size) { return enter() && Builder::start_array(size); }
    bool end_object()
    {
        // Takes back the step made by enter(), so m_depth counts the containers open now: [[],[]]
        // reaches 2, not 3.
        --m_depth;
        return Builder::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return Builder::end_array();
    }

    bool tooDeep() const { return m_tooDeep; }

private:
    bool enter()
    {
        if (++m_depth <= kMaxDepth)
            return true;
        m_tooDeep = true;
        return false;
    }

    int m_depth = 0;
    bool m_tooDeep = false;
};

QString tooDeepText() { return QStringLiteral("Nested more than %1 levels deep").arg(kMaxDepth); }

Expected<Value> parseAs(const QByteArray &bytes, nlohmann::json::input_format_t format, const char *syntax)
{
    Value document;
    BoundedBuilder builder(document);
    try {
        const auto *begin = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        const bool complete = Value::sax_parse(begin, begin + bytes.size(), &builder, format);
        // Asked before the result, because a stop for depth also leaves complete false and would
        // otherwise be reported as invalid syntax.
        if (builder.tooDeep())
            return makeError(tooDeepText());
        if (!complete)
            return makeError(QStringLiteral("Invalid %1").arg(QLatin1String(syntax)));
    } catch (const nlohmann::json::exception &error) {
        return makeError(QStringLiteral("Invalid %1: %2").arg(QLatin1String(syntax), QString::fromUtf8(error.what())));
    }
    return document;
}

// Collects printed text, refusing any past its cap, so a document that prints
// far larger than it reads never reaches memory whole.
class CappedText : public nlohmann::detail::output_adapter_protocol<char> {
public:
    // Thrown to get out of the library's printer, whose write functions return nothing and so
    // cannot report a full buffer.
    struct Full {};

    CappedText(std::string &text, std::size_t cap) : m_text(text), m_cap(cap) {}

    void write_character(char c) override
    {
        if (m_text.size() >= m_cap)
            throw Full{};
        m_text.push_back(c);
    }
    void write_characters(const char *s, std::size_t length) override
    {
        // The text never grows past the cap, so the subtraction cannot wrap, whereas adding length
        // to the size could.
        if (length > m_cap - m_text.size())
            throw Full{};
        m_text.append(s, length);
    }

private:
    std::string &m_text;
    std::size_t m_cap;
};

} // namespace

Expected<Value> parse(const QByteArray &bytes)
{
    return parseAs(bytes, nlohmann::json::input_format_t::json, "JSON");
}

Expected<Value> parseUbjson(const QByteArray &bytes)
{
    return parseAs(bytes, nlohmann::json::input_format_t::ubjson, "UBJSON");
}

QString tooDeepError() { return tooDeepText(); }

// Uses a stack on the heap instead of recursion, so a very deep document cannot exhaust the call
// stack. A plain value gives 0, [] gives 1 and [[1]] gives 2. Past the limit the walk stops early,
// so the result then says only that the limit was exceeded.
int depth(const Value &document, int limit)
{
    int deepest = 0;
    std::vector<std::pair<const Value *, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        const auto [value, level] = pending.back();
        pending.pop_back();
        if (!value->is_structured())
            continue;
        deepest = std::max(deepest, level + 1);
        if (deepest > limit)
            return deepest;
        for (const Value &child : *value)
            pending.emplace_back(&child, level + 1);
    }
    return deepest;
}

QByteArray serialize(const Value &document)
{
    // Text that is not valid UTF-8 is written with replacement characters instead of making the
    // library throw.
    std::string text = document.dump(2, ' ', false, Value::error_handler_t::replace);
    text += '\n';
    return QByteArray::fromStdString(text);
}

Expected<QByteArray> serialize(const Value &document, qint64 maxBytes)
{
    // The printer recurses once per level, so the depth is tested before it runs.
    if (depth(document) > kMaxDepth)
        return makeError(QStringLiteral("the document nests more than %1 levels deep").arg(kMaxDepth));
    const auto tooLarge = [&] {
        return makeError(QStringLiteral("the document would take more than %1 bytes once written, too large to be read back")
                             .arg(maxBytes));
    };
    // Even an empty text needs room for the newline. A cap of 0 would make maxBytes - 1 negative,
    // which turns into a huge size_t.
    if (maxBytes < 1)
        return tooLarge();
    std::string text;
    try {
        // The final newline takes the last byte.
        nlohmann::detail::serializer<Value> printer(std::make_shared<CappedText>(text, std::size_t(maxBytes - 1)), ' ',
                                                    Value::error_handler_t::replace);
        // Indents by two and leaves non-ASCII text unescaped, to match the overload without a cap.
        printer.dump(document, true, false, 2);
    } catch (const CappedText::Full &) {
        return tooLarge();
    }
    text += '\n';
    return QByteArray::fromStdString(text);
}

Expected<Value> readFile(const QString &path, qint64 maxBytes)
{
    Expected<QByteArray> bytes = RegularFile::read(path, maxBytes);
    if (!bytes)
        return makeError(bytes.error());
    Expected<Value> document = parse(*bytes);
    if (!document)
        return makeError(QStringLiteral("%1: %2").arg(path, document.error()));
    return document;
}

Expected<void> writeFile(const QString &path, const Value &document, qint64 maxBytes)
{
    // The whole text is ready before the file is touched, so a document that is refused leaves an
    // existing file as it was.
    Expected<QByteArray> text = serialize(document, maxBytes);
    if (!text)
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, text.error()));
    return AtomicFile::write(path, *text);
}

} // namespace quorvel::Json
