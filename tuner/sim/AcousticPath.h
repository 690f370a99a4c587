#pragma once
// The way from a speaker to a microphone: the direct sound and one image
// source per reflecting surface, each late by its distance at 343.2 m/s and
// weakened as 1/r (re 1 m). Delays fall between samples, so each arrival is
// laid in with a short windowed-sinc interpolator.

#include <complex>
#include <vector>

#include "tuner/sim/CarDescription.h"

namespace sim {

constexpr double kSpeedOfSound = 343.2;  // m/s

struct Arrival {
  double seconds;
  double gain;
};

double Distance(const Point3& a, const Point3& b);
// The direct sound first, then the reflections in the car's order (a surface
// that does not face both the speaker and the microphone gives none).
std::vector<Arrival> ArrivalsOf(const Point3& speaker, const Point3& microphone,
                                const std::vector<CarReflection>& reflections);

// out += every arrival of x (both at rate), delayed and scaled; what falls
// beyond out's end is dropped.
void AddArrivals(const std::vector<double>& x, const std::vector<Arrival>& arrivals, double rate,
                 std::vector<double>& out);
std::complex<double> ArrivalsGainAt(const std::vector<Arrival>& arrivals, double hz);

}  // namespace sim
