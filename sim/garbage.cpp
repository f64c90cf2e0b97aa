#include "sim/garbage.h"

#include "sim/sim_random.h"

namespace vorpanel::sim {

namespace {

char garbageByte(Random& rng) {
    for (;;) {
        auto b = static_cast<unsigned char>(1 + rng.below(255));
        if (b != ',' && b != '_' && b != '\n' && b != '\r' && b != 24 && b != 'S')
            return static_cast<char>(b);
    }
}

} // namespace

std::string garbageBytes(std::uint32_t seed) {
    Random rng(seed);
    std::string s;
    s.push_back('#'); // printable, so a parser between transmissions takes it as a start
    for (int i = 0; i < 39; ++i)
        s.push_back(garbageByte(rng));
    s.push_back('\n');
    for (int i = 0; i < 8; ++i)
        s.push_back(garbageByte(rng));
    s += "\r\n";
    return s;
}

} // namespace vorpanel::sim
