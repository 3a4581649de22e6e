// The pseudo-random generator the praise draws from: a linear congruential generator with a 15-bit result.
#pragma once

#include <cstdint>

void RuntimeSrand(std::uint32_t seed);
// state := state * 214013 + 2531011 (mod 2^32); the result is bits 16 to 30 of the new state.
int RuntimeRand();
