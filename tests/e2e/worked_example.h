// The session every user meets first: three numbers, their listing and mean.
#pragma once

#include <string>

namespace e2e {

inline const std::string WorkedExampleInput = "3\n4\n8\n16\n\n";
inline const std::string WorkedExampleOutput =
    "Zadej pocet: Zadej cisla\r\nVektor\r\n4, 8, 16, \r\nPrumer je:   9.33\r\n";

}  // namespace e2e
