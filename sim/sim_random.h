#pragma once
// A small seeded generator whose sequence is the same on every platform and standard
// library (std::uniform_int_distribution is not), so generated texts are reproducible.

#include <cstddef>
#include <cstdint>
#include <random>

namespace vorpanel::sim {

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // A number in [0, n); 0 when n is 0.
    int below(std::size_t n) {
        return n == 0 ? 0 : static_cast<int>(engine_() % static_cast<std::uint32_t>(n));
    }
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

} // namespace vorpanel::sim
