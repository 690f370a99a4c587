#pragma once
// Where the command-line tool keeps the user's device claims: the current
// user's registry on Windows (shared with the window program there), a file
// in the home folder elsewhere.

#include <memory>

#include "tuner/settings/SettingsStore.h"

std::unique_ptr<SettingsStore> OpenUserClaims();
