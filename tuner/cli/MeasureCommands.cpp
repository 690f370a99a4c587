#include "tuner/cli/MeasureCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tuner/cli/Tunerctl.h"
#include "tuner/files/DataFile.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/measure/MeasurementFiles.h"
#include "tuner/measure/MeasurementProcedure.h"
#include "tuner/measure/PlayerIO.h"
#include "tuner/measure/PortAudioIO.h"
#include "tuner/measure/VirtualCarIO.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"

namespace cli {
namespace {

constexpr const char* kSummaryFile = "summary.json";
constexpr double kTextFromHz = 10, kTextToHz = 24000;
constexpr size_t kLargestSummary = 1 << 20;

// What the options hold after parsing (CLI11 keeps references).
struct MeasureArgs {
  std::vector<int> channels;
  int positions = 1;
  double sweepSeconds = 3;
  double levelDbfs = -12;
  int rate = 48000;
  std::string device, input;
  std::string player;      // HOST[:PORT] of the car's media player; empty: the sound card plays
  std::string virtualCar;  // the car file; empty: the default car
  std::string calibration;
  int reference = 0;       // 1..10, 0: from the channel types
  std::string smoothing = "12";
  double gateMs = 0;
  uint64_t seed = 1;
  std::string out;
  std::string showDir;
  bool json = false, csv = false;
  CLI::Option* virtualCarOption = nullptr;
};

const char* VirtualCarNeedsSimulatorText() {
  return tr2("虚拟车只能与 --simulator 一起使用", "--virtual-car measures the simulated processor: add --simulator");
}

measure::SmoothingWidth SmoothingOf(const std::string& text) {
  return text == "var" ? measure::VariableSmoothing() : measure::FractionalOctave(std::stoi(text));
}

std::string Ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", seconds * 1000);
  return text;
}

nlohmann::ordered_json Summary(const MeasureArgs& a, int reference, const std::vector<measure::ChannelMeasurement>& results) {
  double earliest = INFINITY;
  for (const auto& c : results) earliest = std::min(earliest, c.arrivalSeconds);
  nlohmann::ordered_json channels = nlohmann::ordered_json::array();
  for (const auto& c : results) {
    const std::string name = "CH" + std::to_string(c.channel + 1);
    nlohmann::ordered_json positions = nlohmann::ordered_json::array();
    for (size_t p = 0; p < c.positions.size(); ++p) {
      const auto& m = c.positions[p];
      positions.push_back({{"position", p + 1},
                           {"arrival_ms", std::stod(Ms(m.arrivalSeconds))},
                           {"peak_dbfs", std::round(m.peakDbfs * 10) / 10},
                           {"snr_db", std::round(m.signalToNoiseDb * 10) / 10},
                           {"impulse", name + "-p" + std::to_string(p + 1) + ".wav"}});
    }
    channels.push_back({{"channel", c.channel + 1},
                        {"arrival_ms", std::stod(Ms(c.arrivalSeconds))},
                        {"relative_arrival_ms", std::stod(Ms(c.arrivalSeconds - earliest))},
                        {"response", name + ".txt"},
                        {"grid_response", name + "-grid.txt"},
                        {"positions", positions}});
  }
  return {{"rate", a.rate},
          {"sweep_seconds", a.sweepSeconds},
          {"level_dbfs", a.levelDbfs},
          {"reference_channel", reference + 1},
          {"positions", a.positions},
          {"calibration", a.calibration},
          {"smoothing", a.smoothing},
          {"gate_ms", a.gateMs},
          {"source", a.virtualCarOption && *a.virtualCarOption ? "virtual car" : "sound card"},
          {"channels", channels}};
}

bool WriteText(const std::string& path, const std::string& text) {
  return datafile::Replace(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Every file of the measurement, the summary last: a folder without it holds no result.
bool WriteResults(const MeasureArgs& a, int reference, const std::vector<measure::ChannelMeasurement>& results) {
  namespace fs = std::filesystem;
  std::error_code e;
  fs::create_directories(fs::u8path(a.out), e);
  const auto at = [&](const std::string& name) { return (fs::u8path(a.out) / name).u8string(); };
  for (const auto& c : results) {
    const std::string name = "CH" + std::to_string(c.channel + 1);
    for (size_t p = 0; p < c.positions.size(); ++p) {
      if (!measure::WriteImpulseWav(at(name + "-p" + std::to_string(p + 1) + ".wav"), c.positions[p].impulse, a.rate)) return false;
    }
    const std::string comment = name + tr2(", 直达声在定时参考后 ", ", direct sound ") + Ms(c.arrivalSeconds) +
                                tr2(" ms 到达; 相位不含此延迟", " ms after the timing reference; phase without that delay");
    const measure::FrequencyResponse full = measure::Smoothed(c.response, measure::FractionalOctave(0));
    if (!measure::WriteResponseText(at(name + ".txt"), full, kTextFromHz, kTextToHz, comment)) return false;
    const measure::GridResponse grid = measure::OnGrid(measure::Smoothed(c.response, SmoothingOf(a.smoothing)));
    measure::FrequencyResponse onGrid;
    for (int i = 0; i < filters::kGridPoints; ++i) {
      onGrid.hz.push_back(filters::kGridHz[i]);
      onGrid.db.push_back(grid.db[i]);
      onGrid.degrees.push_back(grid.degrees[i]);
    }
    if (!measure::WriteResponseText(at(name + "-grid.txt"), onGrid, 0, INFINITY, comment)) return false;
  }
  return WriteText(at(kSummaryFile), Summary(a, reference, results).dump(2) + "\n");
}

int Measure(Session& s, const MeasureArgs& a) {
  measure::MeasurementPlan plan;
  for (int ch : a.channels) plan.channels.push_back(ch - 1);
  plan.positions = a.positions;
  plan.sweep = {a.rate, a.sweepSeconds, a.levelDbfs};
  plan.referenceChannel = a.reference - 1;
  plan.gateSeconds = a.gateMs / 1000;
  std::string error;
  if (!a.calibration.empty() && !measure::LoadCalibration(a.calibration, plan.calibration, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitRefused;
  }
  std::unique_ptr<sim::VirtualCar> car;
  std::unique_ptr<measure::AudioIO> audio;
  const bool virtualCar = a.virtualCarOption && *a.virtualCarOption;
  if (virtualCar) {
    if (!s.simulator) {
      std::fprintf(stderr, "%s\n", VirtualCarNeedsSimulatorText());
      return kExitUsage;
    }
    sim::CarDescription description = sim::CarDescription::Default();
    if (!a.virtualCar.empty() && !sim::CarDescription::Load(a.virtualCar, description, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kExitRefused;
    }
    car = std::make_unique<sim::VirtualCar>(description, *s.simulator, a.seed);
    if (a.positions > car->MicrophonePositions()) {
      std::fprintf(stderr, tr2("虚拟车只有 %d 个话筒位置\n", "the virtual car has %d microphone positions\n"), car->MicrophonePositions());
      return kExitUsage;
    }
    audio = std::make_unique<measure::VirtualCarIO>(*car);
  } else {
    auto card = std::make_unique<measure::PortAudioIO>();
    if (!card->ChooseOutput(a.device, error) || !card->ChooseInput(a.input.empty() ? a.device : a.input, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kExitRefused;
    }
    if (a.player.empty()) {
      audio = std::move(card);
    } else {
      // The laptop plays silence while it records: the car's player plays the signal.
      audio = std::make_unique<measure::PlayerIO>(
          a.player, [card = std::shared_ptr<measure::PortAudioIO>(std::move(card))](
                        double seconds, int rate, std::vector<float>& capture, std::string& error) {
            const std::vector<float> silence(static_cast<size_t>(seconds * rate), 0.0f);
            return card->PlayAndRecord({silence, silence}, rate, 0, capture, error);
          });
    }
  }
  const measure::ModelAccess access{[&s](const std::function<void(CKTV_Data&, bool)>& edit) {
                                      LinkGuard hold(s.engine.Lock());
                                      edit(s.model, true);
                                    },
                                    s.settle};
  measure::MeasurementProcedure procedure(access, *audio, plan);
  procedure.status = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  if (!virtualCar) {
    procedure.beforePosition = [](int position) {
      std::fprintf(stderr, tr2("请把话筒放在位置 %d, 然后按回车\n", "put the microphone at position %d and press Enter\n"), position + 1);
      std::string line;
      return static_cast<bool>(std::getline(std::cin, line));
    };
  }
  std::vector<measure::ChannelMeasurement> results;
  if (!procedure.Run(results, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitRefused;
  }
  if (!WriteResults(a, procedure.ReferenceChannel(), results)) {
    std::fprintf(stderr, "%s %s\n", tr2("保存文件错误!", "save File Error!"), a.out.c_str());
    return kExitRefused;
  }
  for (const auto& c : results) {
    std::printf("CH%d: %s ms\n", c.channel + 1, Ms(c.arrivalSeconds).c_str());
  }
  return kExitDone;
}

int Show(const MeasureArgs& a) {
  const std::string path = (std::filesystem::u8path(a.showDir) / kSummaryFile).u8string();
  const auto bytes = datafile::ReadRegular(path, kLargestSummary);
  const nlohmann::ordered_json summary =
      bytes ? nlohmann::ordered_json::parse(bytes->begin(), bytes->end(), nullptr, false) : nlohmann::ordered_json();
  if (!summary.is_object() || !summary.contains("channels") || !summary["channels"].is_array()) {
    std::fprintf(stderr, "%s %s\n", tr2("不是测量结果:", "no measurement:"), path.c_str());
    return kExitRefused;
  }
  if (a.json) {
    std::printf("%s\n", summary.dump(2).c_str());
    return kExitDone;
  }
  std::printf(a.csv ? "channel,arrival_ms,relative_arrival_ms,position,peak_dbfs,snr_db\n"
                    : "channel  arrival ms  relative ms  position  peak dBFS  SNR dB\n");
  for (const auto& c : summary["channels"]) {
    for (const auto& p : c.value("positions", nlohmann::ordered_json::array())) {
      std::printf(a.csv ? "CH%d,%.4f,%.4f,%d,%.1f,%.1f\n" : "CH%-5d %11.4f %12.4f %9d %9.1f %7.1f\n", c.value("channel", 0),
                  c.value("arrival_ms", 0.0), c.value("relative_arrival_ms", 0.0), p.value("position", 0),
                  p.value("peak_dbfs", 0.0), p.value("snr_db", 0.0));
    }
  }
  return kExitDone;
}

int ListDevices() {
  measure::PortAudioIO audio;
  std::string error;
  if (!audio.Ready(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitRefused;
  }
  std::printf("%-4s %-40s %-28s %6s %7s %8s\n", "#", "name", "system", "inputs", "outputs", "rate");
  for (const measure::SoundDevice& d : audio.Devices()) {
    std::printf("%-4d %-40s %-28s %6d %7d %8.0f\n", d.index, d.name.c_str(), d.hostApi.c_str(), d.inputs, d.outputs,
                d.defaultRate);
  }
  return kExitDone;
}

}  // namespace

void AddMeasureCommands(Tunerctl& ctl, CLI::App& app) {
  auto a = std::make_shared<MeasureArgs>();
  CLI::App* measure = app.add_subcommand("measure", "measure channels with sweeps at the microphone (a sound card, or the virtual car)");
  measure->add_option("--channels", a->channels, "output channels 1-10 to measure, comma separated")
      ->delimiter(',')
      ->check(CLI::Range(1, 10));
  measure->add_option("--positions", a->positions, "microphone positions, averaged by power")->check(CLI::Range(1, 20));
  measure->add_option("--sweep-seconds", a->sweepSeconds, "length of each sweep, 1-10 s")->check(CLI::Range(1.0, 10.0));
  measure->add_option("--level", a->levelDbfs, "peak level of the sweep in dBFS")->check(CLI::Range(-60.0, 0.0));
  measure->add_option("--rate", a->rate, "sample rate in Hz")->check(CLI::Range(8000, 192000));
  CLI::Option* device = measure->add_option("--device", a->device, "sound card (a part of its name or its number) for playback and recording");
  measure->add_option("--input", a->input, "a different sound card to record from");
  a->virtualCarOption = measure->add_option("--virtual-car", a->virtualCar, "measure the simulated processor in the virtual car (the default car, or FILE)")
                            ->expected(0, 1)
                            ->excludes(device);
  measure->add_option("--player", a->player,
                      "the car's own player (mediahost) plays the sweeps: HOST[:PORT] of its remote (port 8080); the sound card records")
      ->excludes(a->virtualCarOption);
  measure->add_option("--calibration", a->calibration, "microphone calibration file (frequency dB [phase])");
  measure->add_option("--reference", a->reference, "channel 1-10 of the timing reference speaker (default: the first tweeter or midrange)")
      ->check(CLI::Range(1, 10));
  measure->add_option("--smoothing", a->smoothing, "smoothing of the grid response: 1, 2, 3, 6, 12, 24, 48 (1/N octave) or var")
      ->check(CLI::IsMember({"1", "2", "3", "6", "12", "24", "48", "var"}));
  measure->add_option("--gate", a->gateMs, "responses only this many ms after the direct sound (leaves reflections out)")
      ->check(CLI::Range(1.0, 500.0));
  measure->add_option("--seed", a->seed, "the virtual car's random numbers (latency, drift, noise)");
  measure->add_option("--out", a->out, "folder for the impulse responses, responses and summary.json");
  CLI::App* show = measure->add_subcommand("show", "print a measurement folder's arrival times and levels");
  show->add_option("DIR", a->showDir, "measurement folder")->required();
  show->add_flag("--json", a->json, "the summary as JSON");
  show->add_flag("--csv", a->csv, "CSV with a header line");
  ctl.RunOffline(show, [a] { return Show(*a); });
  CLI::App* devices = measure->add_subcommand("devices", "list the sound cards --device and --input can name");
  ctl.RunOffline(devices, [] { return ListDevices(); });
  ctl.RunConnected(
      measure, [a](Session& s) { return Measure(s, *a); }, WM_LINK_LIVE_OUTPUTS,
      [a, simulator = app.get_option("--simulator")] {
        if (a->channels.empty() || a->out.empty()) {
          std::fprintf(stderr, "%s\n", tr2("需要 --channels 和 --out", "--channels and --out are required"));
          return kExitUsage;
        }
        if (*a->virtualCarOption && !*simulator) {
          std::fprintf(stderr, "%s\n", VirtualCarNeedsSimulatorText());
          return kExitUsage;
        }
        return kExitDone;
      });
  // measure's own work is chosen when its parsing ends, after show's and
  // devices': theirs must win.
  measure->immediate_callback();
}

}  // namespace cli
