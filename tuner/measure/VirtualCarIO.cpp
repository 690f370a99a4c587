/*
 * Fills a capture from the virtual car's simulated playback at the chosen microphone position. It
 * fails with a message on cancellation, a missing position, a rate the car cannot play, or a
 * simulated device loss.
 */
#include "tuner/measure/VirtualCarIO.h"

#include "tuner/model/Globals.h"

namespace measure {

bool VirtualCarIO::PlayAndRecord(const StereoSignal& signal, int rate, double extraSeconds, std::vector<float>& capture,
                                 std::string& error) {
  if (Cancelled()) {
    error = CancelledText();
    return false;
  }
  if (position_ >= car_.MicrophonePositions()) {
    error = tr2("虚拟车没有话筒位置 ", "the virtual car has no microphone position ") + std::to_string(position_ + 1);
    return false;
  }
  capture = car_.Play(signal.left, signal.right, rate, position_, extraSeconds);
  if (capture.empty()) {
    error = tr2("虚拟车无法以此采样率播放", "the virtual car cannot play at this rate");
    return false;
  }
  // A simulated loss keeps only the first vanishAfter_ seconds of the capture and still fails;
  // e.g. 2.5 s at 48000 Hz keeps 120000 samples.
  if (vanishAfter_ >= 0) {
    capture.resize(std::min(capture.size(), static_cast<size_t>(vanishAfter_ * rate)));
    error = DeviceLostText();
    return false;
  }
  Progress(1.0);
  return true;
}

}  // namespace measure
