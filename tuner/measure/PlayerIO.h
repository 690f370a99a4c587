#pragma once
// The car's own player behind the audio seam: the signal is asked of the
// processor's media player (mediahost) by its remote command over TCP, and a
// recorder takes the microphone meanwhile. The player generates the same
// sweep itself, so no cable from the laptop into the processor is needed.

#include <functional>
#include <string>

#include "tuner/measure/AudioIO.h"

namespace measure {

class PlayerIO : public AudioIO {
 public:
  static constexpr int kDefaultPort = 8080;
  // Records `seconds` of the microphone at `rate`.
  using Recorder = std::function<bool(double seconds, int rate, std::vector<float>& capture, std::string& error)>;

  // `player` is HOST or HOST:PORT.
  PlayerIO(const std::string& player, Recorder record);
  // The player goes back to its music.
  ~PlayerIO() override;

  bool PlayAndRecord(const StereoSignal& signal, int rate, double extraSeconds, std::vector<float>& capture,
                     std::string& error) override;

  // The command that has the player play `signal`: the measurement sweep as
  // itself, anything else as pink noise of its length and RMS level. Empty
  // with a message when the player cannot (louder than it plays, a sweep
  // not of whole seconds).
  static std::string CommandFor(const StereoSignal& signal, int rate, std::string& error);
  // Writes one command text to the player; false with a message.
  bool Send(const std::string& command, std::string& error) const;

 private:
  std::string host_;
  int port_ = kDefaultPort;
  Recorder record_;
  bool played_ = false;
};

}  // namespace measure
