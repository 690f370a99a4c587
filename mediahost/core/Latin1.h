#pragma once
// Latin-1 string constants known at compile time.

#include <QLatin1String>

#include <cstddef>

// The length comes from the literal itself: QLatin1String's own constructor
// counts with strlen, which clang does not evaluate at compile time.
template <std::size_t N>
constexpr QLatin1String latin1(const char (&text)[N]) {
  return QLatin1String(text, static_cast<int>(N - 1));
}
