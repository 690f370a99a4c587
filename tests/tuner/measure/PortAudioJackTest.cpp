// The real sound path once without hardware: PortAudio plays and records
// through a JACK server on its dummy driver, started and stopped here, with
// a small JACK client standing in for the car between playback and capture.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tuner/measure/PortAudioIO.h"
#include "tuner/measure/SweepAnalysis.h"

namespace {

constexpr int kRate = 48000;
constexpr auto kDeadline = std::chrono::seconds(10);

// A JACK server of its own on the dummy driver, for the test's length. Its
// name is fixed: JACK's table of servers holds only a few, and a server
// that left its entry behind is replaced by the next of the same name.
class JackServer {
 public:
  explicit JackServer(const std::string& name) : name_(name) {
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    pid_ = fork();
    if (pid_ == 0) {
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("jackd", "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "512",
             static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~JackServer() { Stop(SIGTERM); }
  void Stop(int signal) {
    if (pid_ > 0) {
      kill(pid_, signal);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // A client of the server once it answers; nullptr when it does not in time.
  jack_client_t* Connect(const char* client) const {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      jack_status_t status;
      if (jack_client_t* c = jack_client_open(client, JackNoStartServer, &status)) return c;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return nullptr;  // the server gave up
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
  }

 private:
  std::string name_;
  pid_t pid_ = -1;
};

// The car: both playback channels, summed at half level, are what the microphone hears.
struct Car {
  jack_port_t* left;
  jack_port_t* right;
  jack_port_t* microphone;
  std::atomic<int> xruns{0};  // periods the server dropped (a loaded machine)
};

int CountXrun(void* user) {
  ++static_cast<Car*>(user)->xruns;
  return 0;
}

int CarProcess(jack_nframes_t frames, void* user) {
  auto& car = *static_cast<Car*>(user);
  const auto* l = static_cast<const float*>(jack_port_get_buffer(car.left, frames));
  const auto* r = static_cast<const float*>(jack_port_get_buffer(car.right, frames));
  auto* m = static_cast<float*>(jack_port_get_buffer(car.microphone, frames));
  for (jack_nframes_t i = 0; i < frames; ++i) m[i] = 0.5f * (l[i] + r[i]);
  return 0;
}

// Connects PortAudio's ports to the car as soon as its stream has made them.
void WireWhenReady(jack_client_t* client, std::atomic<bool>& stop, std::atomic<bool>& wired) {
  const char* links[][2] = {{"PortAudio:out_0", "car:left"}, {"PortAudio:out_1", "car:right"}, {"car:microphone", "PortAudio:in_0"}};
  while (!stop) {
    if (jack_port_by_name(client, "PortAudio:in_0") && jack_port_by_name(client, "PortAudio:out_1")) {
      bool all = true;
      for (const auto& link : links) {
        const int e = jack_connect(client, link[0], link[1]);
        all &= e == 0 || e == EEXIST;
      }
      wired = all;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(PortAudioJackTest, MeasuresThroughASoundServer) {
  JackServer server("tuner-measure-test");
  jack_client_t* client = server.Connect("car");
  if (!client) GTEST_SKIP() << "the JACK server (jackd, dummy driver) cannot start here";
  Car car{jack_port_register(client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0),
          jack_port_register(client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0),
          jack_port_register(client, "microphone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0)};
  jack_set_process_callback(client, CarProcess, &car);
  jack_set_xrun_callback(client, CountXrun, &car);
  ASSERT_EQ(jack_activate(client), 0);

  measure::SweepAnalyser analyser({kRate, 1.0, -12.0});
  std::vector<float> capture;
  std::string error;
  std::atomic<bool> stop{false}, wired{false};
  {
    measure::PortAudioIO audio;
    ASSERT_TRUE(audio.Ready(error)) << error;
    ASSERT_TRUE(audio.ChooseOutput("system", error)) << error;
    ASSERT_TRUE(audio.ChooseInput("system", error)) << error;
    std::thread wiring(WireWhenReady, client, std::ref(stop), std::ref(wired));
    const bool played = audio.PlayAndRecord(analyser.Signal(), kRate, 0.5, capture, error);
    stop = true;
    wiring.join();
    ASSERT_TRUE(played) << error;
  }
  jack_client_close(client);
  ASSERT_TRUE(wired);
  measure::SweepMeasurement m;
  ASSERT_TRUE(analyser.Analyse(capture, m, error)) << error;
  // One speaker plays both: the direct sound comes with the reference's,
  // unless the server dropped periods in between.
  if (car.xruns == 0) EXPECT_NEAR(m.arrivalSeconds * 1e6, 0, 21);
  EXPECT_GT(m.signalToNoiseDb, 60);
}

TEST(PortAudioJackTest, NoServerIsAClearMessage) {
  setenv("JACK_NO_START_SERVER", "1", 1);
  setenv("JACK_DEFAULT_SERVER", "no-such-server", 1);
  measure::PortAudioIO audio;
  std::string error;
  EXPECT_FALSE(audio.ChooseOutput("system", error));
  EXPECT_FALSE(error.empty());
}

// Last: the stream it abandons keeps the sound library of this process open.
TEST(PortAudioJackTest, ServerGoneMidSweepIsAClearMessage) {
  // Stopped as a user would: killed outright it would stay in JACK's table
  // of servers, which holds only a few.
  JackServer server("tuner-measure-test-gone");
  jack_client_t* probe = server.Connect("probe");
  if (!probe) GTEST_SKIP() << "the JACK server (jackd, dummy driver) cannot start here";
  jack_client_close(probe);
  measure::SweepAnalyser analyser({kRate, 1.0, -12.0});
  measure::PortAudioIO audio;
  std::string error;
  ASSERT_TRUE(audio.ChooseOutput("system", error)) << error;
  ASSERT_TRUE(audio.ChooseInput("system", error)) << error;
  std::atomic<bool> started{false};
  audio.SetProgress([&](double share) { started = started || share > 0.1; });
  std::thread killer([&] {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!started && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Stop(SIGTERM);
  });
  std::vector<float> capture;
  EXPECT_FALSE(audio.PlayAndRecord(analyser.Signal(), kRate, 0.5, capture, error));
  killer.join();
  EXPECT_EQ(error, measure::DeviceLostText());
}

}  // namespace
