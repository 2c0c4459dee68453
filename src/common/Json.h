#pragma once

#include "common/Expected.h"
#include "common/JsonError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <type_traits>
#include <vector>

// Strict reading and checked writing of JSON records.
//
// Readers take kinds literally: a boolean is not a number, a fractional number is
// not an integer, a null required value is missing. Every failure throws JsonError
// naming the key path; tryDecode turns that into an Expected at the API edge.
// nlohmann::json keeps object keys in a std::map, so every document is written
// with sorted keys.
namespace quorvel::Json {

using Value = nlohmann::json;

// ---- reading ----

// The value of a required key: throws when the key is missing or null.
const Value &required(const Value &object, const char *key);
// The value of an optional key, or nullptr when it is missing or null.
const Value *optional(const Value &object, const char *key);
void expectObject(const Value &value);
void expectArray(const Value &value);

QString readString(const Value &value);
double readDouble(const Value &value);
float readFloat(const Value &value);
qint64 readInteger(const Value &value);
bool readBool(const Value &value);
// ISO 8601 in UTC or with an offset, with or without fractional seconds; or a
// number: above 10^9 seconds since 1970, otherwise seconds since 2001-01-01 UTC.
QDateTime readDate(const Value &value);

// Reads `key` with `read`, adding the key to the path of any error.
template <class Read>
auto field(const Value &object, const char *key, Read &&read) -> decltype(read(object))
{
    const Value &value = required(object, key);
    try {
        return read(value);
    } catch (JsonError &error) {
        error.prependKey(key);
        throw;
    }
}

// Reads an optional `key`: absent when missing or null; a present value of the
// wrong kind still fails.
template <class Read>
auto optionalField(const Value &object, const char *key, Read &&read)
    -> std::optional<decltype(read(object))>
{
    const Value *value = optional(object, key);
    if (!value)
        return std::nullopt;
    try {
        return read(*value);
    } catch (JsonError &error) {
        error.prependKey(key);
        throw;
    }
}

// Reads every element of an array with `read`, adding the index to any error.
template <class Read>
auto list(const Value &array, Read &&read) -> std::vector<decltype(read(array))>
{
    expectArray(array);
    std::vector<decltype(read(array))> out;
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        try {
            out.push_back(read(array[i]));
        } catch (JsonError &error) {
            error.prependIndex(i);
            throw;
        }
    }
    return out;
}

// Throws JsonError when the value is an array of more than `max` elements.
void expectAtMost(const Value &array, std::size_t max, const char *what);

// list for a list that may hold at most `max` elements: a longer one fails
// before any element is read ("too many tokens (100000; at most 4096)"), so a
// crafted document cannot make a reader build, or a screen show, without bound.
template <class Read>
auto list(const Value &array, std::size_t max, const char *what, Read &&read) -> std::vector<decltype(read(array))>
{
    expectAtMost(array, max, what);
    return list(array, std::forward<Read>(read));
}

// A list of optional texts: null entries stay in place as absent entries.
std::vector<std::optional<QString>> readOptionalStrings(const Value &array);
// The same, of at most `max` entries.
std::vector<std::optional<QString>> readOptionalStrings(const Value &array, std::size_t max, const char *what);

// ---- writing ----

Value string(const QString &text);
// Throws JsonError when the number is not finite.
Value number(double value);
// A 32-bit number written as the shortest decimal that reads back to it.
Value number(float value);
// Sets `key` only when the text is present: absent optionals are left out, never null.
void putOptional(Value &object, const char *key, const std::optional<QString> &text);
// An absent optional contributes a marker only; a present one the marker and its text.
size_t hashOptional(const std::optional<QString> &text, size_t seed) noexcept;
Value optionalStrings(const std::vector<std::optional<QString>> &entries);
// Whole seconds in UTC: 2025-01-31T12:34:56Z.
Value date(const QDateTime &dateTime);
QString formatDate(const QDateTime &dateTime);

// Writes `key` with `write`, adding the key to the path of any error.
template <class Write>
void put(Value &object, const char *key, Write &&write)
{
    try {
        object[key] = write();
    } catch (JsonError &error) {
        error.prependKey(key);
        throw;
    }
}

// Writes every element with `write`, adding the index to any error.
template <class T, class Write>
Value array(const std::vector<T> &items, Write &&write)
{
    Value out = Value::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        try {
            out.push_back(write(items[i]));
        } catch (JsonError &error) {
            error.prependIndex(i);
            throw;
        }
    }
    return out;
}

// ---- documents and files ----

// How deeply a document read from outside (a file, a server's answer, a model's
// description) may nest objects and arrays. Real documents stay under ten
// levels; copying, printing or comparing a document recurses once per level,
// so one nested a hundred thousand deep would overflow the stack. The parser
// stops at the first level past the bound, before anything deeper is built.
constexpr int kMaxDepth = 64;

// JSON text; a document nested deeper than kMaxDepth is an error.
Expected<Value> parse(const QByteArray &bytes);
// UBJSON, with the same bound on nesting.
Expected<Value> parseUbjson(const QByteArray &bytes);
// The error of parse and parseUbjson for a document nested deeper than kMaxDepth.
QString tooDeepError();
// How deeply the document nests: 0 for a single value, 1 for a flat object or
// array. Counts without recursing, and stops once past `limit`.
int depth(const Value &document, int limit = kMaxDepth);
// Pretty-printed, keys sorted, UTF-8, with a final newline.
QByteArray serialize(const Value &document);
// The same text, but only when the document could be read back: nested at most
// kMaxDepth deep, and at most `maxBytes` long once printed (indentation grows
// with the depth, so a document well under a reader's cap can print far over
// it). Stops printing as soon as the text passes `maxBytes`.
Expected<QByteArray> serialize(const Value &document, qint64 maxBytes);
// The largest JSON file read when the caller names no smaller limit.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// A regular file of at most `maxBytes` (never a FIFO, device or folder).
Expected<Value> readFile(const QString &path, qint64 maxBytes = kMaxFileBytes);
// Atomic: the previous file stays as it was unless the whole new one is written.
// A document that readFile could not read back (over `maxBytes` once printed, or
// nested too deeply) is not written.
Expected<void> writeFile(const QString &path, const Value &document, qint64 maxBytes = kMaxFileBytes);

// Runs a throwing reader or writer and reports its JsonError as an Expected.
template <class Fn>
auto attempt(Fn &&fn) -> Expected<decltype(fn())>
{
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            return {};
        } else {
            return fn();
        }
    } catch (const JsonError &error) {
        return makeError(error.message());
    }
}

} // namespace quorvel::Json
