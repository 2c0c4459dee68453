#pragma once

namespace quorvel::tables {

// How many of the readings of one kind came out right, for the figures that
// measure recognition on rendered tables.
struct Tally {
    int right = 0;
    int total = 0;
    void add(bool ok)
    {
        right += ok;
        ++total;
    }
    double percent() const { return total ? 100.0 * right / total : 100.0; }
};

} // namespace quorvel::tables
