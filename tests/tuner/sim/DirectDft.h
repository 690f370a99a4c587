#pragma once
// A direct DFT at chosen frequencies: exact at any frequency, no library.

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace simtest {

constexpr double kTestPi = 3.14159265358979323846;

// Sum over n >= first of x[n] e^(-j 2 pi hz (n - first) / rate).
template <typename T>
std::complex<double> DftAt(const std::vector<T>& x, double hz, double rate, size_t first = 0) {
  // Real arithmetic (the tests run unoptimised), the phasor renewed every
  // block so that rounding cannot pile up.
  constexpr size_t kBlock = 4096;
  const double w = -2 * kTestPi * hz / rate, stepC = std::cos(w), stepS = std::sin(w);
  double re = 0, im = 0;
  for (size_t start = first; start < x.size(); start += kBlock) {
    double c = std::cos(w * static_cast<double>(start - first)), s = std::sin(w * static_cast<double>(start - first));
    const size_t end = std::min(x.size(), start + kBlock);
    const T* p = x.data();
    for (size_t n = start; n < end; ++n) {
      const double v = static_cast<double>(p[n]);
      re += v * c;
      im += v * s;
      const double nc = c * stepC - s * stepS;
      s = c * stepS + s * stepC;
      c = nc;
    }
  }
  return {re, im};
}

inline double Db(std::complex<double> h) { return 20 * std::log10(std::abs(h)); }

// The difference of two phases in degrees, -180 ... +180.
inline double PhaseDifference(std::complex<double> a, std::complex<double> b) {
  return std::arg(a * std::conj(b)) * 180 / kTestPi;
}

}  // namespace simtest
