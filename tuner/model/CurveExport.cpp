#include "tuner/model/CurveExport.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "tuner/filters/FrequencyGrid.h"
#include "tuner/model/CKTV_Data.h"

namespace curves {

std::string CurvesCsv(const CKTV_Data& model, const std::vector<int>& channels) {
  std::vector<filters::Response> sums(channels.size());
  for (size_t c = 0; c < channels.size(); ++c) model.Out(channels[c]).Filters().Sum(sums[c]);
  std::ostringstream csv;
  csv.imbue(std::locale::classic());
  csv << "frequency_hz";
  for (int ch : channels) csv << ",CH" << ch + 1 << "_db";
  csv << '\n' << std::fixed;
  for (int i = 0; i < filters::kGridPoints; ++i) {
    csv << std::setprecision(1) << filters::kGridHz[i] << std::setprecision(2);
    // No "-0.00" for a flat curve's rounding noise.
    for (const filters::Response& sum : sums) csv << ',' << (std::abs(sum[i]) < 0.005 ? 0.0 : sum[i]);
    csv << '\n';
  }
  return csv.str();
}

}  // namespace curves
