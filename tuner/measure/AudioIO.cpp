#include "tuner/measure/AudioIO.h"

#include "tuner/model/Globals.h"

namespace measure {

std::string CancelledText() { return tr2("测量已取消", "the measurement was cancelled"); }

}  // namespace measure
