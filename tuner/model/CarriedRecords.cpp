/*
 * Decodes and re-encodes the effect record and the two input records. Apply keeps a whole copy of
 * the record's bytes and reads its bands, crossover pair and name into filters and a string. Pack
 * writes that copy back first and then the filters and name over it, so bytes the product does not
 * model come out as the last Apply left them. The three subclasses differ only in the record size,
 * band centres, crossover offset and name field they pass to the base.
 */
#include "tuner/model/CarriedRecords.h"

#include <cstring>

#include "tuner/model/FieldText.h"
#include "tuner/model/Names.h"
#include "tuner/model/ParamImage.h"

using namespace layout;

namespace {
constexpr int kEffectBandHz[kEffectBandCount] = {100, 1000, 10000};
constexpr int kInputBandHz[kInputBandCount] = {40, 80, 160, 317, 632, 1261, 2515, 5018, 10000};
}  // namespace

CRecordData::CRecordData(size_t size, const int* bandHz, int bandCount, size_t crossover, size_t name,
                         size_t nameSize)
    : raw_(size, 0), eq_(bandHz, bandCount, 0), crossover_(crossover), nameOffset_(name), nameSize_(nameSize) {}

std::string CRecordData::Name() const { return names::ToText(name_); }

void CRecordData::Apply(const uint8_t* rec, bool walk) {
  std::memcpy(raw_.data(), rec, raw_.size());
  // Band b starts b * kBandRecordSize bytes into the record, so bands lie back to back from offset
  // 0.
  for (int b = 0; b < eq_.BandCount(); ++b) eq_.Band(b).ApplyBand(rec + b * kBandRecordSize, walk);
  // The crossover pair takes 4 bytes each: the high-pass at the crossover offset, the low-pass
  // right after it.
  eq_.HighPass().ApplyCrossover(rec + crossover_, walk);
  eq_.LowPass().ApplyCrossover(rec + crossover_ + 4, walk);
  name_ = fields::ReadFieldWhole(rec + nameOffset_, nameSize_);
}

void CRecordData::Pack(uint8_t* rec) const {
  // The raw copy must go first: the bands, crossovers and name written next overwrite their own
  // bytes in it, so edited filters win over stale raw bytes.
  std::memcpy(rec, raw_.data(), raw_.size());
  for (int b = 0; b < eq_.BandCount(); ++b) eq_.Band(b).PackBand(rec + b * kBandRecordSize);
  eq_.HighPass().PackCrossover(rec + crossover_);
  eq_.LowPass().PackCrossover(rec + crossover_ + 4);
  fields::WriteCut(rec + nameOffset_, nameSize_, name_);
}

CEffect_Data::CEffect_Data()
    : CRecordData(kEffectRecordSize, kEffectBandHz, kEffectBandCount, kEffectCrossover, kEffectName, kEffectNameSize) {}

CMIC_InData::CMIC_InData()
    : CRecordData(kInputRecordSize, kInputBandHz, kInputBandCount, kInputCrossover, kInputName, kInputNameSize) {}

CMusic_InData::CMusic_InData()
    : CRecordData(kInputRecordSize, kInputBandHz, kInputBandCount, kInputCrossover, kInputName, kInputNameSize) {}
