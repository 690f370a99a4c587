/*
 * Plays a stereo signal and records one microphone channel through PortAudio in one full-duplex
 * stream. The caller's thread opens the stream and polls the callback's counters for progress,
 * cancel and stall, while Exchange on the audio thread writes the output and fills a capture
 * buffer sized in advance, both held in a shared Transfer. Stopping sets a flag the callback
 * obeys; closing runs on a detached thread with a time limit, and a stream that does not close
 * marks the instance so that it never calls Pa_Terminate.
 */
#include "tuner/measure/PortAudioIO.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "tuner/model/Globals.h"

namespace measure {
namespace {

constexpr int kFramesPerBuffer = 512;
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kStalled = std::chrono::seconds(2);  // no buffer for this long: the device is gone
constexpr auto kClosing = std::chrono::seconds(2);

// What the audio thread shares with the caller's: its own copies, so that
// a stream that never lets go (see CloseWithin) touches nothing of the caller.
struct Transfer {
  StereoSignal signal;
  std::vector<float> capture;
  std::atomic<size_t> played{0};
  std::atomic<size_t> recorded{0};
  std::atomic<bool> stop{false};
};

// Called on the audio thread for each buffer: interleaved stereo from the signal at the running
// played count, zeros past its end or after stop; mono input is appended until the capture is
// full, then paComplete ends the stream. A null input buffer records zeros.
int Exchange(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  auto* out = static_cast<float*>(output);
  const size_t playedBefore = t.played.load();
  for (unsigned long i = 0; i < frames; ++i) {
    const size_t n = playedBefore + i;
    const bool inSignal = !t.stop && n < t.signal.left.size();
    out[2 * i] = inSignal ? t.signal.left[n] : 0.0f;
    out[2 * i + 1] = inSignal ? t.signal.right[n] : 0.0f;
  }
  // Checked after the buffer was filled with silence, so an aborted stream ends quietly and
  // neither counter moves.
  if (t.stop) return paAbort;
  t.played = playedBefore + frames;
  const size_t recordedBefore = t.recorded.load();
  // Clamps to the room left: with 1000 samples of capture, 900 recorded and 512 frames, only 100
  // are taken.
  const size_t take = std::min<size_t>(frames, t.capture.size() - recordedBefore);
  const auto* in = static_cast<const float*>(input);
  for (size_t i = 0; i < take; ++i) t.capture[recordedBefore + i] = in ? in[i] : 0.0f;
  t.recorded = recordedBefore + take;
  return t.recorded >= t.capture.size() ? paComplete : paContinue;
}

// Stops and closes the stream on a thread of its own: a host whose server
// went away (JACK) waits for it for ever. False when it did not end in
// time; the thread, the stream and the transfer are then left to it.
bool CloseWithin(PaStream* stream, std::shared_ptr<Transfer> transfer, std::chrono::milliseconds limit) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> closed = done->get_future();
  // The thread holds the Transfer's shared pointer, so the callback's data outlives this call if
  // the stream lingers.
  std::thread([stream, transfer, done] {
    if (Pa_IsStreamActive(stream) == 1) Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    done->set_value();
  }).detach();
  // True only when the close thread finished within the limit; otherwise it keeps running alone.
  return closed.wait_for(limit) == std::future_status::ready;
}

std::string PaText(PaError e) { return Pa_GetErrorText(e); }

}  // namespace

// The initialisation result is kept; the other methods check it before calling into the library.
PortAudioIO::PortAudioIO() : initError_(Pa_Initialize()) {}

PortAudioIO::~PortAudioIO() {
  // With a stream abandoned to its closing thread, ending the library would wait as that does.
  if (initError_ == paNoError && !abandoned_) Pa_Terminate();
}

bool PortAudioIO::Ready(std::string& error) const {
  if (initError_ != paNoError || Pa_GetDeviceCount() <= 0) {
    error = tr2("没有声音设备", "no sound device") +
            (initError_ != paNoError ? ": " + PaText(initError_) : std::string());
    return false;
  }
  return true;
}

std::vector<SoundDevice> PortAudioIO::Devices() const {
  std::vector<SoundDevice> out;
  if (initError_ != paNoError) return out;
  for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* d = Pa_GetDeviceInfo(i);
    out.push_back({i, d->name, Pa_GetHostApiInfo(d->hostApi)->name, d->maxInputChannels, d->maxOutputChannels,
                   d->defaultSampleRate});
  }
  return out;
}

bool PortAudioIO::Choose(const std::string& name, bool output, int& chosen, std::string& error) {
  if (!Ready(error)) return false;
  if (name.empty()) {
    // The system may have no default device; that case falls through to the error below.
    chosen = output ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
  } else {
    chosen = paNoDevice;
    for (const SoundDevice& d : Devices()) {
      // A name matches the index written as text or any part of the device name, case-sensitive;
      // the first match with two output or one input channel wins.
      const bool fits = std::to_string(d.index) == name || d.name.find(name) != std::string::npos;
      if (fits && (output ? d.outputs >= 2 : d.inputs >= 1)) {
        chosen = d.index;
        break;
      }
    }
  }
  if (chosen == paNoDevice) {
    error = (output ? tr2("没有可播放立体声的设备: ", "no stereo output device: ")
                    : tr2("没有可录音的设备: ", "no input device: ")) + (name.empty() ? tr2("(默认)", "(default)") : name);
    return false;
  }
  return true;
}

bool PortAudioIO::ChooseOutput(const std::string& name, std::string& error) { return Choose(name, true, output_, error); }
bool PortAudioIO::ChooseInput(const std::string& name, std::string& error) { return Choose(name, false, input_, error); }

bool PortAudioIO::PlayAndRecord(const StereoSignal& signal, int rate, double extraSeconds, std::vector<float>& capture,
                                std::string& error) {
  // Devices not yet chosen fall back to the system defaults at first use.
  if ((output_ < 0 && !ChooseOutput("", error)) || (input_ < 0 && !ChooseInput("", error))) return false;
  if (Cancelled()) {
    error = CancelledText();
    return false;
  }
  // The extra time is truncated to whole samples; the capture covers the signal plus it.
  const size_t total = signal.left.size() + static_cast<size_t>(extraSeconds * rate);
  auto t = std::make_shared<Transfer>();
  t->signal = signal;
  t->capture.assign(total, 0.0f);
  PaStreamParameters in{input_, 1, paFloat32, Pa_GetDeviceInfo(input_)->defaultLowInputLatency, nullptr};
  PaStreamParameters out{output_, 2, paFloat32, Pa_GetDeviceInfo(output_)->defaultLowOutputLatency, nullptr};
  PaStream* stream = nullptr;
  // One float32 stream, mono in and stereo out at low latency, with clipping off.
  PaError e = Pa_OpenStream(&stream, &in, &out, rate, kFramesPerBuffer, paClipOff, Exchange, t.get());
  if (e == paNoError) e = Pa_StartStream(stream);
  if (e != paNoError) {
    // A stream that opened but failed to start is closed before returning.
    if (stream) Pa_CloseStream(stream);
    error = tr2("无法打开声音设备: ", "the sound device cannot be opened: ") + PaText(e);
    return false;
  }
  size_t lastSeen = 0;
  auto lastChange = std::chrono::steady_clock::now();
  bool lost = false;
  // Polls every 20 ms and reports recorded over total as progress; the loop also ends when the
  // callback returns paComplete.
  while (Pa_IsStreamActive(stream) == 1 && !Cancelled()) {
    std::this_thread::sleep_for(kPoll);
    const size_t now = t->recorded.load();
    Progress(static_cast<double>(now) / total);
    if (now != lastSeen) {
      lastSeen = now;
      lastChange = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - lastChange > kStalled) {
      lost = true;
      break;
    }
  }
  // Tells the callback to abort before the stream is closed.
  t->stop = true;
  if (!CloseWithin(stream, t, kClosing)) {
    abandoned_ = true;
    // A stream that did not close in time also counts as lost.
    lost = true;
  }
  // Copies only the samples actually recorded out of the shared Transfer.
  capture.assign(t->capture.begin(), t->capture.begin() + static_cast<long>(t->recorded.load()));
  // A cancel is reported ahead of a lost device.
  if (Cancelled()) {
    error = CancelledText();
    return false;
  }
  // A capture shorter than planned means the stream ended early.
  if (lost || capture.size() < total) {
    error = DeviceLostText();
    return false;
  }
  return true;
}

}  // namespace measure
