// std::chrono's durations, time points and clocks for public headers.
//
// With libstdc++, <chrono> adds calendars, time zones and their streams,
// which cost every file that logs about a quarter of a second to compile;
// a header that only takes or returns a duration takes just the part that
// defines them. Code that needs more of <chrono> includes <chrono> itself.
#pragma once

#if __has_include(<bits/chrono.h>)
#include <bits/chrono.h>
#else
#include <chrono>
#endif
