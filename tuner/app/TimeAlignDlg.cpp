#include "tuner/app/TimeAlignDlg.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "tuner/app/AppResources.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/CarPicture.h"
#include "tuner/app/MainForm.h"
#include "tuner/app/SpeakerPositions.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ValueTables.h"
#include "tuner/platform/DialogLook.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"

namespace app {

namespace {

constexpr double kMaxCentimetres = 2000;
constexpr int kDistanceDecimals = 1;

QDoubleSpinBox* MakeSpin(QWidget* parent, double lowest, double highest, double value, const QString& suffix) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setRange(lowest, highest);
  spin->setDecimals(kDistanceDecimals);
  spin->setValue(value);
  spin->setSuffix(suffix);
  spin->setFont(Resources().font14);
  return spin;
}

}  // namespace

TimeAlignDlg::TimeAlignDlg(QWidget* parent, std::vector<Row> rows, bool inches)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      rows_(std::move(rows)),
      inches_(inches),
      temperature_(MakeSpin(this, delay::kAlignLowestCelsius, delay::kAlignHighestCelsius,
                            delay::kAlignDefaultCelsius, QStringLiteral(" °C"))) {
  setWindowTitle(platform::text2("按距离设置延时", "Time alignment from distances"));
  const QString unit = inches_ ? QStringLiteral(" in") : QStringLiteral(" cm");
  const double highest = inches_ ? kMaxCentimetres / delay::kCentimetresPerInch : kMaxCentimetres;

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(platform::text2("扬声器", "Speaker"), this), 0, 0);
  grid->addWidget(new QLabel(platform::text2("到听音位的距离", "Distance to the seat"), this), 0, 1);
  grid->addWidget(new QLabel(platform::text2("延时", "Delay"), this), 0, 2);
  for (int r = 0; r < RowCount(); ++r) {
    grid->addWidget(new QLabel(QString("CH%1 %2").arg(rows_[r].channel + 1).arg(rows_[r].name), this), r + 1, 0);
    distance_.push_back(MakeSpin(this, 0, highest, 0, unit));
    grid->addWidget(distance_.back(), r + 1, 1);
    delay_.push_back(new QLabel(this));
    grid->addWidget(delay_.back(), r + 1, 2);
    connect(distance_.back(), qOverload<double>(&QDoubleSpinBox::valueChanged), this, &TimeAlignDlg::ShowDelays);
  }
  grid->addWidget(new QLabel(platform::text2("温度", "Temperature"), this), RowCount() + 1, 0);
  grid->addWidget(temperature_, RowCount() + 1, 1);
  connect(temperature_, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &TimeAlignDlg::ShowDelays);

  QDialogButtonBox* buttons = platform::look::okCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  platform::look::applyDialogLook(this);
  ShowDelays();
}

std::vector<delay::SpeakerDistance> TimeAlignDlg::Distances() const {
  std::vector<delay::SpeakerDistance> distances;
  for (int r = 0; r < RowCount(); ++r) {
    const double value = distance_[r]->value();
    distances.push_back({rows_[r].channel, inches_ ? value * delay::kCentimetresPerInch : value});
  }
  return distances;
}

double TimeAlignDlg::Celsius() const { return temperature_->value(); }

QString TimeAlignDlg::DelayText(int row) const { return delay_[row]->text(); }

void TimeAlignDlg::ShowDelays() {
  const delay::Alignment a = delay::AlignToFarthest(Distances(), Celsius());
  for (int r = 0; r < RowCount() && a.Ok(); ++r) {
    const delay::AlignedDelay& d = a.delays[r];
    delay_[r]->setText(d.clamped ? platform::text2("%1 ms (最大 20)", "%1 ms (at most 20)").arg(d.ms, 0, 'f', 3)
                                 : QString("%1 ms").arg(d.ms, 0, 'f', 3));
  }
}

std::vector<TimeAlignDlg::Row> AlignableRows(const CKTV_Data& model) {
  std::vector<TimeAlignDlg::Row> rows;
  for (const SpeakerPosition& p : SpeakerPositions()) {
    const int ch = FindChannelOfType(model, p.type);
    if (ch < 0) continue;
    rows.push_back({ch, QString::fromUtf8(values::SpeakerTypeName(model.SpeakerType(ch)))});
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.channel < b.channel; });
  return rows;
}

void OpenTimeAlignment(MainForm& form, CKTV_Data& model, LinkMutex& lock) {
  std::vector<TimeAlignDlg::Row> rows;
  {
    LinkGuard hold(lock);
    rows = AlignableRows(model);
  }
  if (rows.empty()) {
    platform::messageBox(form.Graph()->window(), "没有扬声器位置在使用。", "No speaker position is in use.");
    return;
  }
  TimeAlignDlg dlg(form.Graph()->window(), std::move(rows), form.DelayUnit() == kDelayInch);
  if (dlg.exec() != QDialog::Accepted) return;
  const delay::Alignment a = delay::AlignToFarthest(dlg.Distances(), dlg.Celsius());
  if (!a.Ok()) return;  // the dialog's ranges keep every value valid
  edits::ChannelEdits e = form.Edits();
  {
    LinkGuard hold(lock);
    for (const delay::AlignedDelay& d : a.delays) {
      if (model.Out(d.channel).Delay() != d.code) e.SetDelay(d.channel, d.code);
    }
  }
  form.ShowEdit(e.Report());
}

}  // namespace app
