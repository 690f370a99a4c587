#pragma once

#include "mediahost/core/HostTimings.h"
#include "mediahost/sim/DspSimulator.h"
#include "mediahost/sim/PanelSimulator.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Generous: the CI machine has two loaded cores and runs sanitizers.
constexpr int WaitMs = 30000;

// Runs the event loop until `condition` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = WaitMs);
// Runs the event loop for `ms` (only where the absence of something is checked
// after a condition that proves the other side has acted).
void spin(int ms);
// Runs the event loop until every event posted to `receiver` so far (queued
// signals from another thread included) has been delivered.
bool deliverPosted(QObject* receiver);
// Reads the file record (group 4, command 0x0F) from the panel's link and
// waits for its answer: the link answers in order, so every answer it gave
// before is in `panel`'s received frames by then, and what is missing there
// was not answered.
bool readPanelMarker(PanelSimulator& panel);

// For tests that check an order or a count of ticks, not the designed time:
// the start-up tick, the library's delays and the web remote's pushes a tenth
// of the design's, the DSP's polls about a fifth. The panel's poll is short
// already; the tag query keeps its limit, which only catches a hung mplayer
// on a busy machine.
HostTimings quickTimings();

std::unique_ptr<DspSimulator> makeDspSimulator();
std::unique_ptr<PanelSimulator> makePanelSimulator();

// Frames received with this group and command.
int countFrames(const QList<Frame>& frames, quint8 group, quint8 command);

// A folder standing for the device root ("/run/media"), two levels below "/"
// like the real one (or deeper, in the folder `below` of that), with files
// created from relative paths.
class MediaTree {
public:
    explicit MediaTree(const QStringList& files, const QString& below = QString());
    bool isValid() const { return dir_.isValid(); }
    QString root() const { return below_.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + below_; }
    QString path(const QString& relative) const { return root() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir dir_;
    QString below_;
};
