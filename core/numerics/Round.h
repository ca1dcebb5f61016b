#pragma once

#include <cstdint>

// The one rounding of the system: to the nearest integer, halves to even
// (Round(2.5) = 2, Round(3.5) = 4, Round(-2.5) = -2).  A NaN or a value
// outside the 64-bit range raises EConvertError.
std::int64_t Round(double value);

// Round(value) checked to fit into 32 bits (raises EConvertError otherwise).
int RoundInt(double value);
