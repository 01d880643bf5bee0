#pragma once

// Stops the fuzzer with a crash it reports and keeps the input of, where a
// property of the code under test does not hold.
inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
