#pragma once
// The processor's loader as the simulator plays it: it takes the stage
// packets of a firmware update in their order, keeps what it received, checks
// the DSP image's checksum and says how the simulator answers each packet.

#include <cstddef>
#include <cstdint>
#include <vector>

struct LoaderFaults {
  int refuseStage = 0;   // packets of this stage are answered with a resend request ...
  int refuseTimes = 0;   // ... so many times
  int stallStage = 0;    // packets of this stage are never answered
  int slowStageMs = 300;  // 177 and 225 take this long
};

class FirmwareLoader {
 public:
  enum class Verdict { kAck, kResend, kSilent };
  struct Answer {
    Verdict verdict = Verdict::kAck;
    int delayMs = 0;
    bool restart = false;   // restarts into the loader once the answer was read
    bool finished = false;  // an update was completed
  };

  static bool IsStage(int item);

  // One stage packet; faults may be counted down.
  Answer Take(int stage, const std::vector<uint8_t>& payload, LoaderFaults& faults);

  // What the last update wrote: the DSP image as programmed (whole 48-byte
  // packets, the last one 0xFF-padded) and the controller image's packets.
  const std::vector<uint8_t>& DspImage() const { return dsp_; }
  const std::vector<uint8_t>& ControllerImage() const { return controller_; }
  int CompletedUpdates() const { return completed_; }
  void SetCompletedUpdates(int n) { completed_ = n; }

 private:
  bool InOrder(int stage) const;
  bool ChecksumMatches(uint8_t sent) const;

  int last_ = 0;  // the last stage accepted
  std::vector<uint8_t> receiving_;
  size_t lastPacketFill_ = 0;  // trailing 0xFF bytes of the last data packet
  std::vector<uint8_t> dsp_, controller_;
  int completed_ = 0;
};
