#pragma once
// The tuner core's user messages (a bad name, a bad file) are expected by
// the thousand while fuzzing: taken and dropped instead of printed.

#include "tuner/model/Notifier.h"

class QuietNotifier : public Notifier {
public:
    QuietNotifier() { SetNotifier(this); }
    void ShowMessage(const std::string&) override {}
};
