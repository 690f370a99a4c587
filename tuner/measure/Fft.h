#pragma once
// Real FFTs of one size, over FFTW (double precision). Plans are made once
// per object; transforms run on the object's own aligned buffers, so one
// object serves one thread at a time.

#include <complex>
#include <memory>
#include <vector>

namespace measure {

// The smallest size of the form 2^a 3^b 5^c that is at least n (FFTW is
// fast on those).
int FastFftSize(int n);

class RealFft {
 public:
  explicit RealFft(int n);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  int Size() const { return n_; }
  int Bins() const { return n_ / 2 + 1; }
  // in: up to Size() samples (the rest taken as zero); out: Bins() values.
  void Forward(const double* in, int count, std::vector<std::complex<double>>& out);
  void Forward(const float* in, int count, std::vector<std::complex<double>>& out);
  // Bins() values to Size() samples, scaled by 1/Size() (a true inverse).
  void Inverse(const std::vector<std::complex<double>>& in, std::vector<double>& out);

 private:
  void RunForward(std::vector<std::complex<double>>& out);

  struct Plans;
  int n_;
  std::unique_ptr<Plans> plans_;
};

}  // namespace measure
