/*
 * Builds a channel's filter list: the bands, then a high-pass at 20 Hz, then a low-pass at 20 kHz.
 * It gives indexed access checked by assertions and sums the filters' cached responses into the
 * channel curve.
 */
#include "tuner/model/CKTVEQ.h"

#include <cassert>

namespace {
// Both crossovers carry this index instead of a band number.
constexpr int kCrossoverIndex = 32;
}

CKTVEQ::CKTVEQ(const int* bandHz, int bandCount, int speakerClass) {
  // Reserves bandCount + 2 so the list is built without reallocating.
  filters_.reserve(bandCount + 2);
  for (int i = 0; i < bandCount; ++i) filters_.emplace_back(filters::kPeaking, bandHz[i], i, true);
  filters_.emplace_back(filters::kHighPass, 20, kCrossoverIndex, false);
  filters_.emplace_back(filters::kLowPass, 20000, kCrossoverIndex, false);
  HighPass().SetSpeakerClass(speakerClass);
  LowPass().SetSpeakerClass(speakerClass);
}

CFilter& CKTVEQ::Filter(int i) {
  assert(i >= 0 && i < Count());
  return filters_[i];
}
const CFilter& CKTVEQ::Filter(int i) const {
  assert(i >= 0 && i < Count());
  return filters_[i];
}
CFilter& CKTVEQ::Band(int i) {
  assert(i >= 0 && i < BandCount());
  return filters_[i];
}
const CFilter& CKTVEQ::Band(int i) const {
  assert(i >= 0 && i < BandCount());
  return filters_[i];
}
CFilter& CKTVEQ::HighPass() {
  // The crossovers are found by position, second last and last; the assertions check their types.
  assert(filters_[Count() - 2].Type() == filters::kHighPass);
  return filters_[Count() - 2];
}
CFilter& CKTVEQ::LowPass() {
  assert(filters_[Count() - 1].Type() == filters::kLowPass);
  return filters_[Count() - 1];
}
// The const forms call the non-const ones, which do not change the list.
const CFilter& CKTVEQ::HighPass() const { return const_cast<CKTVEQ*>(this)->HighPass(); }
const CFilter& CKTVEQ::LowPass() const { return const_cast<CKTVEQ*>(this)->LowPass(); }

double CKTVEQ::SumAt(int gridIndex) const {
  double sum = 0.0;
  // Crossovers are included here, unlike in EqualiserResponse.
  for (const CFilter& f : filters_) sum += f.Response()[gridIndex];
  return sum;
}

void CKTVEQ::Sum(filters::Response& out) const {
  for (int i = 0; i < filters::kGridPoints; ++i) out[i] = SumAt(i);
}

void CKTVEQ::SetGraphicMode(int on) {
  for (CFilter& f : filters_) f.SetGraphicMode(on);
}

void CKTVEQ::Bypass(int v) {
  // Only the bands are bypassed; the crossovers keep their state.
  for (int i = 0; i < BandCount(); ++i) filters_[i].Bypass(v);
}

bool CKTVEQ::AllBandsInactive() const {
  for (int i = 0; i < BandCount(); ++i) {
    if (!filters_[i].IsInactive()) return false;
  }
  return true;
}

void CKTVEQ::ClearPending() {
  for (CFilter& f : filters_) f.ClearPending();
}
