/*
 * Builds a Hann window and a table of fractional-octave bands once. For each frame it windows the
 * samples, transforms them, sums the power of each band's bins and folds it into an exponential
 * average. The band centres lie at 1 kHz times 2^(k/b). Each band covers a range of bins, or a
 * share of one bin when it is narrower than a bin. AddFrame updates averaged_, LevelsDb reads it,
 * and Reset starts the average again.
 */
#include "tuner/measure/Analyser.h"
#include "tuner/measure/Pi.h"

#include <algorithm>
#include <cmath>

namespace measure {
namespace {

constexpr double kLowestHz = 20, kHighestHz = 20000, kReferenceHz = 1000;

}  // namespace

Analyser::Analyser(const AnalyserSettings& s) : settings_(s), fft_(s.frameSamples), window_(s.frameSamples) {
  for (int n = 0; n < s.frameSamples; ++n) {
    window_[n] = 0.5 - 0.5 * std::cos(2 * kPi * n / s.frameSamples);
    windowPower_ += window_[n] * window_[n];
  }
  const double binHz = static_cast<double>(s.rate) / s.frameSamples;
  const int b = std::max(1, s.bandsPerOctave);
  // Example with b = 3: 3·log2(20/1000) is about -16.93, so first = -16 (about 24.8 Hz) and last =
  // 12 (16 kHz). The epsilon keeps an exact edge from rounding outward.
  const int first = static_cast<int>(std::ceil(b * std::log2(kLowestHz / kReferenceHz) - 1e-9));
  const int last = static_cast<int>(std::floor(b * std::log2(kHighestHz / kReferenceHz) + 1e-9));
  for (int k = first; k <= last; ++k) {
    const double centre = kReferenceHz * std::exp2(static_cast<double>(k) / b);
    const double low = centre * std::exp2(-0.5 / b), high = centre * std::exp2(0.5 / b);
    // Example at 48 kHz and 8192 samples, where binHz is about 5.86: the 1 kHz third-octave band
    // spans about 891 to 1122 Hz, which gives bins 153 up to 192.
    const size_t from = static_cast<size_t>(std::ceil(low / binHz)), to = static_cast<size_t>(std::ceil(high / binHz));
    centres_.push_back(centre);
    if (to > from) {
      bins_.push_back({from, std::min<size_t>(to, fft_.Bins())});
      binShare_.push_back(1.0);
    } else {
      // With no whole bin inside, the band takes its nearest bin scaled by its width in bins. A 5
      // Hz wide band gets a share of about 0.85.
      const size_t nearest = static_cast<size_t>(std::lround(centre / binHz));
      bins_.push_back({nearest, nearest + 1});
      binShare_.push_back((high - low) / binHz);
    }
  }
  averaged_.assign(centres_.size(), 0.0);
  frame_.resize(s.frameSamples);
}

void Analyser::AddFrame(const float* samples) {
  for (int n = 0; n < settings_.frameSamples; ++n) frame_[n] = samples[n] * window_[n];
  fft_.Forward(frame_.data(), settings_.frameSamples, spectrum_);
  // Parseval over the window's power: the mean square of the signal in the
  // band, both halves of the spectrum counted.
  const double scale = 2.0 / (settings_.frameSamples * windowPower_);
  // The first frame after construction or Reset replaces the average outright. With averagedFrames
  // 4, each later frame adds a quarter and three quarters of the old value are kept.
  const double keep = first_ ? 0.0 : 1.0 - 1.0 / std::max(1.0, settings_.averagedFrames);
  for (size_t band = 0; band < centres_.size(); ++band) {
    double power = 0;
    for (size_t k = bins_[band].first; k < bins_[band].second; ++k) power += std::norm(spectrum_[k]);
    power *= scale * binShare_[band];
    averaged_[band] = keep * averaged_[band] + (1 - keep) * power;
  }
  first_ = false;
}

std::vector<double> Analyser::LevelsDb() const {
  std::vector<double> out(averaged_.size());
  // A full-scale sine has a mean square of 1/2.
  for (size_t band = 0; band < out.size(); ++band) out[band] = 10 * std::log10(std::max(2 * averaged_[band], 1e-30));
  return out;
}

void Analyser::Reset() {
  std::fill(averaged_.begin(), averaged_.end(), 0.0);
  first_ = true;
}

}  // namespace measure
