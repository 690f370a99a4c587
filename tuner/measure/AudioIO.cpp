/*
 * Gives the texts for a cancelled measurement and for a sound device lost during a sweep.
 */
#include "tuner/measure/AudioIO.h"

#include "tuner/model/Globals.h"

namespace measure {

std::string CancelledText() { return tr2("测量已取消", "the measurement was cancelled"); }
std::string DeviceLostText() { return tr2("扫频中声音设备停止了", "the sound device stopped during the sweep"); }

}  // namespace measure
