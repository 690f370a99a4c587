#include "tuner/cli/Console.h"

namespace cli {

void PrepareConsole() {}

}  // namespace cli
