#pragma once
// Cars for the tests: the default car, and a car of one wide-band speaker on
// CH1, one metre in front of one microphone, with one reflecting floor.

#include <string>

#include "tuner/sim/VirtualCar.h"

namespace simtest {

inline std::string OneSpeakerCarJson(double floorHeight = 0.0, double noiseDb = -140) {
  return R"({ "speakers": [ { "channel": 1, "kind": "fullrange", "position": [1, 0, 1],
                              "highPassHz": 10, "lowPassHz": 40000, "sensitivityDb": -6 } ],
             "microphones": [[0, 0, 1]],
             "reflections": [ { "name": "floor", "normal": [0, 0, 1], "offset": )" +
         std::to_string(floorHeight) + R"(, "gain": 0.5 } ],
             "noiseDb": )" +
         std::to_string(noiseDb) + R"(, "startLatency": false, "clockDrift": false })";
}

inline sim::CarDescription OneSpeakerCar(double floorHeight = 0.0, double noiseDb = -140) {
  sim::CarDescription car;
  std::string error;
  if (!sim::CarDescription::Parse(OneSpeakerCarJson(floorHeight, noiseDb), car, error)) car.name = error;
  return car;
}

}  // namespace simtest
