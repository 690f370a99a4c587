/*
 * Turns a stereo signal into a one-line text command for the car's player, sends it over a new TCP
 * connection, then lets the injected recorder capture the microphone meanwhile. CommandFor reads
 * the samples: a non-zero right channel marks the measurement sweep, sent as whole seconds and
 * peak level, and anything else is described as pink noise by its length and RMS. Each Send opens
 * and closes its own connection. Once a command has been sent, the destructor sends the stop
 * command.
 */
#include "tuner/measure/PlayerIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "tuner/model/Globals.h"

namespace measure {
namespace {

// What the player takes: its levels never above these, sweeps of whole seconds.
constexpr int kLoudestSweepDbfs = -10;
constexpr int kLoudestNoiseDbfs = -15;
// From the command to the first sample, time enough on a car's network.
constexpr double kCommandMarginSeconds = 0.5;

// Floored at 1e-9, so silence gives -180 dB instead of the log of zero.
double Decibels(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9)); }

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { closesocket(s); }
struct SocketsStarted {
  SocketsStarted() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) { close(s); }
struct SocketsStarted {};
#endif

Socket Connect(const std::string& host, int port) {
  // A function-local static: on Windows WSAStartup runs once, at the first Connect; elsewhere the
  // type is empty.
  [[maybe_unused]] static SocketsStarted started;  // the socket library started once, where it must be
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return kNoSocket;
  Socket s = kNoSocket;
  // Tries each resolved address in turn until one connects, closing the sockets that fail; the
  // list is freed either way.
  for (addrinfo* a = found; a && s == kNoSocket; a = a->ai_next) {
    s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s != kNoSocket && connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
      CloseSocket(s);
      s = kNoSocket;
    }
  }
  freeaddrinfo(found);
  return s;
}

}  // namespace

PlayerIO::PlayerIO(const std::string& player, Recorder record) : host_(player), record_(std::move(record)) {
  // Only a single colon splits off a port: "car:9000" gives port 9000, while a string with several
  // colons stays whole as the host with the default port.
  const size_t colon = player.rfind(':');
  if (colon != std::string::npos && player.find(':') == colon) {
    host_ = player.substr(0, colon);
    port_ = std::atoi(player.c_str() + colon + 1);
  }
}

PlayerIO::~PlayerIO() {
  std::string ignored;
  // The player is stopped only if a command reached it; a failure here is ignored.
  if (played_) Send("/R4/Set/Testsignal/stop\n", ignored);
}

std::string PlayerIO::CommandFor(const StereoSignal& signal, int rate, std::string& error) {
  const size_t length = signal.left.size();
  double peak = 0, power = 0;
  for (float x : signal.left) {
    peak = std::max(peak, double(std::fabs(x)));
    power += double(x) * x;
  }
  // SignalSeconds(0) is the fixed 1.75 s of lead, reference-to-sweep gap and tail, so 228000
  // samples at 48 kHz give a 3.0 s sweep.
  const double seconds = double(length) / rate - SignalSeconds(0);  // of the sweep itself
  const bool sweep = std::any_of(signal.right.begin(), signal.right.end(), [](float x) { return x != 0; });
  const std::string suffix = ":" + std::to_string(rate) + "\n";
  if (sweep) {
    const long whole = std::lround(seconds);
    const long level = std::lround(Decibels(peak));
    // Allows at most one sample of difference from whole seconds.
    if (std::fabs(seconds - whole) * rate > 1 || whole < 1 || whole > 10) {
      error = tr2("车载播放器只播放整秒的扫频 (1-10 秒)", "the car's player plays sweeps of whole seconds (1-10 s)");
      return {};
    }
    if (level > kLoudestSweepDbfs) {
      error = tr2("车载播放器的扫频不高于 -10 dBFS", "the car's player plays no sweep above -10 dBFS");
      return {};
    }
    return "/R4/Set/Testsignal/sweep/:" + std::to_string(whole) + ":" + std::to_string(level) + suffix;
  }
  // An empty signal gets -100, which passes the check and is sent as -80.
  const long rms = length ? std::lround(Decibels(std::sqrt(power / double(length)))) : -100;
  if (rms > kLoudestNoiseDbfs) {
    error = tr2("车载播放器的噪声不高于 -15 dBFS RMS", "the car's player plays no noise above -15 dBFS RMS");
    return {};
  }
  // Noise length is rounded up to whole seconds, at least one.
  const long noiseSeconds = std::max(1L, std::lround(std::ceil(double(length) / rate)));
  return "/R4/Set/Testsignal/pink/:" + std::to_string(noiseSeconds) + ":" + std::to_string(std::max(rms, -80L)) + suffix;
}

bool PlayerIO::Send(const std::string& command, std::string& error) const {
  const Socket s = Connect(host_, port_);
  if (s == kNoSocket) {
    error = tr2("无法连接车载播放器 ", "cannot connect to the car's player ") + host_ + ":" + std::to_string(port_);
    return false;
  }
  // A single send call; anything short of the whole command counts as failure.
  const bool sent = send(s, command.data(), static_cast<int>(command.size()), 0) == static_cast<long>(command.size());
  CloseSocket(s);
  if (!sent) error = tr2("车载播放器断开了连接", "the car's player closed the connection");
  return sent;
}

bool PlayerIO::PlayAndRecord(const StereoSignal& signal, int rate, double extraSeconds, std::vector<float>& capture,
                             std::string& error) {
  if (Cancelled()) {
    error = CancelledText();
    return false;
  }
  const std::string command = CommandFor(signal, rate, error);
  if (command.empty() || !Send(command, error)) return false;
  // Set before recording, so the destructor stops the player even when the recording fails.
  played_ = true;
  // The recording runs past the signal by the extra time plus a margin for the command to reach
  // the player.
  const double seconds = double(signal.left.size()) / rate + extraSeconds + kCommandMarginSeconds;
  if (!record_(seconds, rate, capture, error)) return false;
  Progress(1.0);
  return true;
}

}  // namespace measure
