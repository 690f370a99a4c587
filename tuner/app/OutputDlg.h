#pragma once
// The output channel panel: the 31-band equaliser editor of the current
// output channel, a child of the main form's frame control 1368. Every value
// lives in the model; the panel shows it and makes each edit through
// ChannelEdits under the link lock.
//
// Everything is on one page: the top row of the channel's own controls
// (mode, reset, all-bypass, the panel's crossover, gain edit 1625 and the
// limiter) over the 31 band columns of number, frequency, Q and gain edits,
// gain slider and "BY" button. Tab walks the row, then the band rows.

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "tuner/app/OutputDlgLayout.h"
#include "tuner/app/OutputDlgParts.h"
#include "tuner/app/OutputPanel.h"
#include "tuner/link/LinkLock.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/EditHistory.h"
#include "tuner/platform/MessageWindow.h"

class CKTV_Data;
class CKTV_OutData;

namespace controls {
class NumEdit;
}

namespace graph {
class CFStatic;
}

namespace app {

// Control ids of the panel (template 136); band rows are a base plus the band.
namespace outids {
constexpr int kNumberLabel = 5280, kFrequency = 5200, kFrequencySpin = 5240, kQ = 4500, kQSpin = 4540,
              kGain = 5000, kGainSpin = 5040, kSlider = 5100, kBypass = 5320;
constexpr int kMode = 5686, kReset = 5687, kAllBypass = 1976, kAllBypassTwin = 1870;
constexpr int kHighPassType = 1001, kHighPassSlope = 1014, kHighPassEdit = 1004, kHighPassSpin = 1351;
constexpr int kLowPassType = 1013, kLowPassSlope = 1015, kLowPassEdit = 1005, kLowPassSpin = 1352;
constexpr int kChannelGain = 1625, kChannelGainSpin = 1626;
constexpr int kThreshold = 1010, kThresholdSpin = 1308, kAttack = 1609, kAttackSpin = 1613, kRelease = 1614;
// Main-form controls the panel talks to.
constexpr int kFormAllBypass = 2388, kFormChannelGainEdit = 8630, kFormChannelGainSlider = 8650, kGraph = 1000;
}  // namespace outids

// What the panel asks of the main form for multi-channel device work: both
// mute the link group, change it, send its channels whole, restore the group
// and refresh the panel. Left empty, the panel changes the model only.
struct OutputDlgForm {
  std::function<void()> toggleAllBypass;   // the form's button 2388
  std::function<void()> resetLinkGroupEq;  // every equaliser of the current channel's link group
  // The one refresh after an edit: form, both pages of the panel, graph.
  std::function<void(const edits::EditReport&)> showEdit;
  // Where the panel's edits are recorded for undo (none: not recorded).
  edits::EditHistory* history = nullptr;
};

class OutputDlg : public platform::MessageWindow<QWidget>, public OutputPanel {
  Q_OBJECT
 public:
  // form: the main view's form, in which the panel looks up button 2388,
  // the channel gain row and the graph by control id.
  OutputDlg(CKTV_Data& model, LinkMutex& lock, QWidget* form, QWidget* parent);

  void SetFormHooks(OutputDlgForm hooks) { form_ = std::move(hooks); }

  // Interfaces of the view.
  void SetChannel(int n);
  void Refresh() override;
  void ShowValues() override;
  void Relabel() override;
  void BandChangedFromGraph(int band) override;
  // The panel's all-bypass buttons: the same toggle as the form's 2388.
  void ToggleAllBypass();

  // The band highlighted last (-1 for none).
  int HighlightedBand() const { return highlightedBand_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  using Field = BandColumn::Field;

  // Building and showing the model (OutputDlg.cpp).
  void SetTabOrder();
  CKTV_OutData& Current();
  void ShowMode(int mode);
  void ShowAllBypass();
  void Highlight(int band, controls::NumEdit* edit);
  void RedrawGraph(int index = -1);
  edits::ChannelEdits Edits();
  void ShowEdit(const edits::EditReport& report);
  graph::CFStatic* Graph() const;

  // Handlers, band edits and keys (OutputDlgBands.cpp).
  void RegisterHandlers();
  void OnBandEdit(int band, Field field, int value);
  void OnBypassButton(int band);
  void OnSlider(int band, int pos, bool moving);
  bool HandleKey(QWidget* target, int key);
  void FocusSlider(int band);

  // Channel controls (OutputDlgChannel.cpp).
  void OnModeButton();
  void OnResetButton();
  void ResetGroupEq();
  void OnCrossoverType(bool highPass, int index);
  void OnCrossoverSlope(bool highPass, int index);
  void OnCrossoverFrequency(bool highPass);
  void OnChannelGain();
  void OnLimiter(int controlId, int value);

  CKTV_Data& model_;
  LinkMutex& lock_;
  QWidget* formWidget_;
  OutputDlgForm form_;
  QPixmap background_[2];  // [chinese]

  // Built in this order, the top row first.
  std::unique_ptr<PanelTopRow> top_;
  std::vector<BandColumn> bands_;

  int current_ = 0;
  int highlightedBand_ = -1;
  controls::NumEdit* highlightedEdit_ = nullptr;
};

}  // namespace app
