#include "tuner/app/OutputDlg.h"

#include <QPainter>
#include <QPaintEvent>

#include "tuner/app/AppResources.h"
#include "tuner/app/BypassLook.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/OutputDlgArt.h"
#include "tuner/controls/BitmapSlider.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"
#include "tuner/platform/ControlId.h"
#include "tuner/platform/Language.h"

namespace app {

namespace ol = outlayout;
using controls::NumEdit;

OutputDlg::OutputDlg(CKTV_Data& model, LinkMutex& lock, QWidget* form, QWidget* parent)
    : MessageWindow(parent), model_(model), lock_(lock), formWidget_(form) {
  setFixedSize(ol::kPanelSize);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(ArialPixels(11));
  for (int zh = 0; zh < 2; ++zh) background_[zh] = art::OutputPanelBackground(zh != 0);
  top_ = std::make_unique<PanelTopRow>(this, this);
  bands_.reserve(ol::kBands);
  for (int b = 0; b < ol::kBands; ++b) bands_.emplace_back(this, b, this);
  RegisterHandlers();
  SetTabOrder();
  // The frame hands the focus it gets (Tab from the form) into the panel.
  if (parent) parent->setFocusProxy(top_->Mode());
  Relabel();
}

// The top row first, then the band rows as Enter walks them, with the gain
// row last: Tab from band 31's gain edit leaves the panel for the main form.
void OutputDlg::SetTabOrder() {
  std::vector<QWidget*> order = top_->Controls();
  for (Field field : {Field::Frequency, Field::Q}) {
    for (const BandColumn& band : bands_) order.push_back(band.Edit(field));
  }
  for (const BandColumn& band : bands_) order.push_back(band.Slider());
  for (const BandColumn& band : bands_) order.push_back(band.Bypass());
  for (const BandColumn& band : bands_) order.push_back(band.Edit(Field::Gain));
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void OutputDlg::Relabel() {
  top_->Relabel();
  Refresh();
  update();
}

void OutputDlg::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.drawPixmap(e->rect(), background_[platform::isChinese() ? 1 : 0], e->rect());
}

// ---- showing the model ----

CKTV_OutData& OutputDlg::Current() { return model_.Out(current_); }

graph::CFStatic* OutputDlg::Graph() const {
  return formWidget_ ? platform::findControl<graph::CFStatic>(formWidget_, outids::kGraph) : nullptr;
}

void OutputDlg::SetChannel(int n) {
  if (n >= 0 && n < ::layout::kChannelCount) current_ = n;
}

void OutputDlg::Refresh() {
  ShowValues();
  Highlight(-1, nullptr);
}

void OutputDlg::ShowValues() {
  if (graph::CFStatic* g = Graph()) SetChannel(g->Channel());
  LinkGuard hold(lock_);
  ShowAllBypass();
  ShowMode(Current().EqMode());
  for (int b = 0; b < ol::kBands; ++b) bands_[b].Show(Current().Band(b));
  top_->Show(Current());
}

edits::ChannelEdits OutputDlg::Edits() {
  return form_.history ? form_.history->NewAction(EditsAreMarked()) : edits::ChannelEdits(model_, EditsAreMarked());
}

// Without a form (the panel alone) the panel and the graph are all there is to refresh.
void OutputDlg::ShowEdit(const edits::EditReport& report) {
  if (report.Empty()) return;
  if (form_.showEdit) {
    form_.showEdit(report);
    return;
  }
  if (report.Changed(current_)) ShowValues();
  RedrawGraph(report.channels.count() == 1 ? report.filter : -1);
}

// In graphic mode the frequencies and widths are fixed: their edits cannot take the focus.
void OutputDlg::ShowMode(int mode) {
  top_->ShowMode(mode);
  for (BandColumn& band : bands_) band.SetParametric(mode == 0);
}

void OutputDlg::ShowAllBypass() {
  const bool on = Current().Filters().AllBandsInactive();
  const CKTV_OutData& out = Current();
  top_->ShowAllBypass(on, out);
  if (formWidget_) {
    if (auto* mirror = platform::findControl<controls::XPButton>(formWidget_, outids::kFormAllBypass)) {
      app::ShowAllBypass(*mirror, on, out);
    }
  }
}

void OutputDlg::Highlight(int band, NumEdit* edit) {
  if (highlightedBand_ >= 0) bands_[highlightedBand_].SetHighlight(false);
  highlightedBand_ = band;
  if (band >= 0) bands_[band].SetHighlight(true);
  if (highlightedEdit_ && highlightedEdit_ != edit) highlightedEdit_->setHighlight(false);
  highlightedEdit_ = edit;
  if (edit) edit->setHighlight(true);
}

void OutputDlg::RedrawGraph(int index) {
  if (graph::CFStatic* g = Graph()) {
    g->Redraw(index);
    g->update();
  }
}

}  // namespace app
