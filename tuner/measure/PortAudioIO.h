#pragma once
// Sound cards through PortAudio: a chosen output device plays the signal,
// a chosen input device's first channel is the microphone.

#include <string>
#include <vector>

#include "tuner/measure/AudioIO.h"

namespace measure {

struct SoundDevice {
  int index;
  std::string name;
  std::string hostApi;
  int inputs, outputs;
  double defaultRate;
};

class PortAudioIO : public AudioIO {
 public:
  PortAudioIO();
  ~PortAudioIO() override;

  // False with a message when the sound system cannot start (no devices at all).
  bool Ready(std::string& error) const;
  std::vector<SoundDevice> Devices() const;
  // A device is chosen by a part of its name (case as given) or its number;
  // empty: the system's default. False with a message when none fits.
  bool ChooseOutput(const std::string& name, std::string& error);
  bool ChooseInput(const std::string& name, std::string& error);

  bool PlayAndRecord(const StereoSignal& signal, int rate, double extraSeconds, std::vector<float>& capture,
                     std::string& error) override;

 private:
  bool Choose(const std::string& name, bool output, int& chosen, std::string& error);

  int initError_ = 0;
  bool abandoned_ = false;  // a stream whose device went away would not close
  int output_ = -1, input_ = -1;
};

}  // namespace measure
