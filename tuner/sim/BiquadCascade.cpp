/*
 * Runs the tuner's filter designs on samples: AddFilter expands a design into biquad sections, and
 * Process applies them one after another.
 */
#include "tuner/sim/BiquadCascade.h"

namespace sim {

void BiquadCascade::AddFilter(const filters::FilterDesign& design) {
  filters::BiquadSection sections[filters::kMaxSections];
  const int count = filters::DesignSections(design, sections);
  for (int k = 0; k < count; ++k) Add(sections[k]);
}

void BiquadCascade::Process(std::vector<double>& signal) const {
  for (const filters::BiquadSection& q : sections_) {
    // Each section starts from rest and filters the previous section's whole output.
    double s1 = 0.0, s2 = 0.0;
    for (double& x : signal) {
      const double y = q.b0 * x + s1;
      s1 = q.b1 * x - q.a1 * y + s2;
      s2 = q.b2 * x - q.a2 * y;
      x = y;
    }
  }
}

}  // namespace sim
