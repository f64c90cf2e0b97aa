#pragma once
// The printout labels of the FST's test printouts that the Slovak texts replace, in the
// order of replacement.

#include <array>
#include <string_view>

namespace vorpanel {

inline constexpr std::size_t kSlovakLabelCount = 12;

inline constexpr std::array<std::string_view, kSlovakLabelCount> kPrintoutLabels = {
    "Nr seryjny",   "Nr wersji",      "WYNIK TESTU",        "Numer testu",
    "Rodzaj Testu", "Test Ilosciowy", "TEST ILOSCIOWY",     "Temperatura",
    "Data",         "Czas",           "KONTROLA CZYSTOSCI", "Kod Bledu"};

} // namespace vorpanel
