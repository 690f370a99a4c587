#pragma once
// The one seam between a measurement and sound: play a stereo signal and
// record one microphone channel. A sound card (PortAudio) and the virtual
// car stand behind it.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tuner/measure/MeasurementSignal.h"

namespace measure {

class AudioIO {
 public:
  virtual ~AudioIO() = default;

  // Plays signal at rate and records the microphone from the moment the
  // playback is asked for until extraSeconds after its end. False with a
  // message (a device that went away, was cancelled, cannot play at rate).
  virtual bool PlayAndRecord(const StereoSignal& signal, int rate, double extraSeconds, std::vector<float>& capture,
                             std::string& error) = 0;
  // The microphone was moved to `position` (0 ...): where the virtual car
  // records from; nothing for a real microphone.
  virtual void MicrophoneAt(int position) { (void)position; }

  // Share 0..1 of the current PlayAndRecord done, called on its thread.
  void SetProgress(std::function<void(double)> progress) { progress_ = std::move(progress); }
  // Stops the current and every later PlayAndRecord; from any thread.
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }

 protected:
  void Progress(double share) const {
    if (progress_) progress_(share);
  }

 private:
  std::function<void(double)> progress_;
  std::atomic<bool> cancelled_{false};
};

std::string CancelledText();
std::string DeviceLostText();

}  // namespace measure
