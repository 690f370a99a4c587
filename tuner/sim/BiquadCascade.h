#pragma once
// The filter sections the tuner draws its curves from, run on samples: what
// the processor does to a signal at its own rate.

#include <vector>

#include "tuner/filters/FilterResponse.h"

namespace sim {

class BiquadCascade {
 public:
  void Add(const filters::BiquadSection& section) { sections_.push_back(section); }
  // Every section of a filter as the tuner designs it; none when it is flat.
  void AddFilter(const filters::FilterDesign& design);
  bool Empty() const { return sections_.empty(); }
  // Filters signal in place from rest (transposed direct form II).
  void Process(std::vector<double>& signal) const;

 private:
  std::vector<filters::BiquadSection> sections_;
};

}  // namespace sim
