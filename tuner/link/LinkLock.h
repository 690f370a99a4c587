#pragma once
// The link lock: one recursive mutex guards the command queue, the receive
// state, the parameter model and its image (see CKTVCommand). Widgets that
// read or edit the model hold it without knowing the engine.

#include <mutex>

using LinkMutex = std::recursive_mutex;
using LinkGuard = std::lock_guard<LinkMutex>;
