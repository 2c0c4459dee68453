#pragma once

#include <QByteArray>

// JSON text nested `depth` levels deep, as a crafted file or answer would be:
// reading it is cheap, but copying, printing or comparing the document recurses
// once per level.
namespace quorvel::test {

// [[[…]]]
inline QByteArray nestedArrays(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// {"a":{"a":…{}…}}
inline QByteArray nestedObjects(int depth)
{
    if (depth < 1)
        return "0";
    QByteArray text;
    text.reserve(depth * 6);
    for (int i = 1; i < depth; ++i)
        text += "{\"a\":";
    text += "{}";
    text += QByteArray(depth - 1, '}');
    return text;
}

} // namespace quorvel::test
