#pragma once
// A test signal asked for by a remote client: what the car's player plays
// in place of music while the tuner measures.

#include <QMetaType>

struct TestSignalRequest {
    enum class Kind { Sweep, Pink };
    Kind kind = Kind::Sweep;
    int seconds = 0;
    int levelDbfs = 0; // the sweep's peak, the noise's RMS
    int rate = 0;      // of the output; 0 keeps the output's own

    bool operator==(const TestSignalRequest& o) const
    {
        return kind == o.kind && seconds == o.seconds && levelDbfs == o.levelDbfs && rate == o.rate;
    }
};
Q_DECLARE_METATYPE(TestSignalRequest)
