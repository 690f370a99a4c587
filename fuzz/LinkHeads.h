#pragma once
// The states the tuner's command queue can be in when a reply arrives: empty,
// or one of each kind of command at its head. Shared by the reply target and
// the seed maker (which asks the simulator to answer each of them).

#include "tuner/link/CKTVCommand.h"
#include "tuner/protocol/Frame.h"

#include <memory>

constexpr int kQueueStates = 11;

// The command at the head in state `state` (nothing for the empty queue).
inline std::unique_ptr<CSendData> headCommand(CKTVCommand& engine, int state)
{
    using namespace protocol;
    switch (state % kQueueStates) {
    case 1: return engine.StatusPoll();
    case 2: return engine.SystemRead(kItemIdentification, 0);
    case 3: return engine.BlockRead(0, kOutput, 3, true);
    case 4: return engine.BlockRead(2, kOutput, 9, false);
    case 5: return engine.BlockRead(1, kMicInput, 0, true);
    case 6: return engine.BlockRead(6, kEffect, 0, false);
    case 7: return engine.SystemRead(kItem144, 0);
    case 8: return engine.SystemRead(kItemSlotName, 4);
    case 9: return engine.ElementWrite(kOutput, 5, 12);
    case 10: return engine.BlockWrite(3, kOutput, 1, true, false);
    default: return nullptr;
    }
}
