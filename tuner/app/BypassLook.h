#pragma once
// How the bypass buttons show a state. The processor counts a band at 0 dB
// as off, so a factory-flat equaliser is "all bypassed"; the buttons keep
// that state but are lit only where a band was really switched off (its
// "BY" button or the all-bypass), so a flat channel does not read as a
// bypassed one. The tooltip of an unlit "on" button says why it is on.

class CFilter;
class CKTV_OutData;

namespace controls {
class XPButton;
}

namespace app {

// Off only because its gain is 0 dB.
bool IsOnlyFlat(const CFilter& band);

// A band's "BY" button.
void ShowBandBypass(controls::XPButton& button, const CFilter& band);
// An all-bypass button (the panel's and the form's 2388): on when every band
// of the channel is off.
void ShowAllBypass(controls::XPButton& button, bool on, const CKTV_OutData& channel);

}  // namespace app
