#include "tuner/app/ValueTexts.h"

#include "tuner/model/ValueTables.h"
#include "tuner/platform/Language.h"

namespace app {

QStringList CrossoverSlopeEntries() {
  QStringList list;
  for (int slope = 0; slope < values::kCrossoverSlopeCount; ++slope) {
    list << QString::fromUtf8(values::CrossoverSlopeText(slope, platform::isChinese()));
  }
  return list;
}

}  // namespace app
