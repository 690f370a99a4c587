#pragma once

namespace measure {
constexpr double kPi = 3.14159265358979323846;  // M_PI is not standard C++
}  // namespace measure
