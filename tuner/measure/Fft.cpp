/*
 * Runs FFTW double-precision real transforms of one fixed size. The constructor allocates aligned
 * time and frequency buffers and plans both directions under PlannerLock; the destructor frees
 * them under the same lock. Forward zero-pads input into the time buffer and runs the forward
 * plan; Inverse copies bins in, runs the inverse plan and scales by 1/n. Both directions share one
 * pair of buffers.
 */
#include "tuner/measure/Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace measure {
namespace {

// FFTW's planner is not thread-safe; only executing a plan is.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// Starts from the power of two at or above n, then for every 5^c·3^b below it doubles until
// reaching n and keeps the smallest; e.g. n = 1000 gives 1000 (125·8) instead of 1024, and n ≤ 2
// gives 2.
int FastFftSize(int n) {
  long best = 2;
  while (best < n) best *= 2;
  for (long p5 = 1; p5 < best; p5 *= 5) {
    for (long p35 = p5; p35 < best; p35 *= 3) {
      long size = p35;
      while (size < n) size *= 2;
      best = std::min(best, size);
    }
  }
  return static_cast<int>(best);
}

struct RealFft::Plans {
  double* time = nullptr;
  fftw_complex* freq = nullptr;
  fftw_plan forward = nullptr;
  fftw_plan inverse = nullptr;
};

RealFft::RealFft(int n) : n_(n), plans_(std::make_unique<Plans>()) {
  std::lock_guard<std::mutex> hold(PlannerLock());
  plans_->time = fftw_alloc_real(n);
  plans_->freq = fftw_alloc_complex(n / 2 + 1);
  plans_->forward = fftw_plan_dft_r2c_1d(n, plans_->time, plans_->freq, FFTW_ESTIMATE);
  plans_->inverse = fftw_plan_dft_c2r_1d(n, plans_->freq, plans_->time, FFTW_ESTIMATE);
}

RealFft::~RealFft() {
  std::lock_guard<std::mutex> hold(PlannerLock());
  fftw_destroy_plan(plans_->forward);
  fftw_destroy_plan(plans_->inverse);
  fftw_free(plans_->time);
  fftw_free(plans_->freq);
}

void RealFft::Forward(const double* in, int count, std::vector<std::complex<double>>& out) {
  const int used = std::min(count, n_);
  std::copy(in, in + used, plans_->time);
  std::fill(plans_->time + used, plans_->time + n_, 0.0);
  RunForward(out);
}

void RealFft::Forward(const float* in, int count, std::vector<std::complex<double>>& out) {
  const int used = std::min(count, n_);
  std::copy(in, in + used, plans_->time);
  std::fill(plans_->time + used, plans_->time + n_, 0.0);
  RunForward(out);
}

void RealFft::RunForward(std::vector<std::complex<double>>& out) {
  fftw_execute(plans_->forward);
  out.resize(Bins());
  // std::complex<double> and fftw_complex share one memory layout, so the bins copy straight
  // across.
  std::memcpy(static_cast<void*>(out.data()), plans_->freq, sizeof(fftw_complex) * Bins());
}

void RealFft::Inverse(const std::vector<std::complex<double>>& in, std::vector<double>& out) {
  // FFTW's complex-to-real plans may overwrite their input, so the bins are copied in afresh
  // before every inverse.
  std::memcpy(plans_->freq, static_cast<const void*>(in.data()), sizeof(fftw_complex) * std::min<size_t>(in.size(), Bins()));
  fftw_execute(plans_->inverse);
  out.resize(n_);
  const double scale = 1.0 / n_;
  for (int i = 0; i < n_; ++i) out[i] = plans_->time[i] * scale;
}

}  // namespace measure
