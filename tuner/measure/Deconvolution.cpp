#include "tuner/measure/Deconvolution.h"
#include "tuner/measure/Pi.h"

#include <algorithm>
#include <cmath>

namespace measure {
namespace {

// Regularisation relative to the excitation's strongest bin: inside the band
// small enough to leave the response exact (far below the weakest bin of a
// 20 Hz - 20 kHz sweep), outside it as strong as that bin.
constexpr double kInBandRegularisation = 1e-7;
constexpr double kEdgeOctaves = 0.5;  // raised-cosine step outside each edge: short ringing at 20 Hz

// Weight of the regularisation at hz: kInBandRegularisation in the band,
// 1 beyond the edge steps.
double RegularisationAt(double hz, double lowHz, double highHz) {
  const double below = hz > 0 ? std::log2(lowHz / hz) : kEdgeOctaves;
  const double above = hz > 0 ? std::log2(hz / highHz) : 0;
  const double outside = std::clamp(std::max(below, above) / kEdgeOctaves, 0.0, 1.0);
  const double step = 0.5 - 0.5 * std::cos(kPi * outside);
  return kInBandRegularisation + (1 - kInBandRegularisation) * step;
}

}  // namespace

Deconvolver::Deconvolver(std::vector<float> excitation, int rate, double lowHz, double highHz)
    : excitation_(std::move(excitation)), rate_(rate), lowHz_(lowHz), highHz_(highHz) {}

Deconvolver::~Deconvolver() = default;

Deconvolver::Transform& Deconvolver::TransformOf(int size) {
  auto found = transforms_.find(size);
  if (found != transforms_.end()) return found->second;
  Transform t;
  t.fft = std::make_unique<RealFft>(size);
  std::vector<std::complex<double>> x;
  t.fft->Forward(excitation_.data(), static_cast<int>(excitation_.size()), x);
  double peak = 0;
  for (const auto& v : x) peak = std::max(peak, std::norm(v));
  t.inverse.resize(x.size());
  for (size_t k = 0; k < x.size(); ++k) {
    const double hz = static_cast<double>(k) * rate_ / size;
    t.inverse[k] = std::conj(x[k]) / (std::norm(x[k]) + peak * RegularisationAt(hz, lowHz_, highHz_));
  }
  return transforms_.emplace(size, std::move(t)).first->second;
}

const std::vector<std::complex<double>>& Deconvolver::InverseSpectrum(int size) { return TransformOf(size).inverse; }

std::vector<double> Deconvolver::Deconvolve(const std::vector<float>& capture) {
  const int size = FastFftSize(static_cast<int>(std::max(capture.size(), excitation_.size())));
  Transform& t = TransformOf(size);
  t.fft->Forward(capture.data(), static_cast<int>(capture.size()), spectrum_);
  for (size_t k = 0; k < spectrum_.size(); ++k) spectrum_[k] *= t.inverse[k];
  std::vector<double> ir;
  t.fft->Inverse(spectrum_, ir);
  return ir;
}

}  // namespace measure
