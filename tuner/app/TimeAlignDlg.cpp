#include "tuner/app/TimeAlignDlg.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
#include "tuner/platform/SettingsStore.h"

namespace app {

namespace {

constexpr double kMaxCentimetres = 2000;
constexpr int kDistanceDecimals = 1;
// What a title bar needs beside its text: the icon, the close button, margins.
constexpr int kTitleBarExtras = 110;
const char* const kDistancesKey = "Software\\DSP-330-PRO.exe\\Distances";
const char* const kCelsiusName = "T";

// A stored value: "T=20;CH1=100;CH5=130" (centimetres, channels 1..10).
QString InputsText(const AlignmentInputs& in) {
  QStringList parts{QString("%1=%2").arg(kCelsiusName).arg(in.celsius)};
  for (const auto& [ch, cm] : in.centimetres) parts << QString("CH%1=%2").arg(ch + 1).arg(cm);
  return parts.join(';');
}

AlignmentInputs InputsOf(const QString& text) {
  AlignmentInputs in;
  for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
    const QString name = part.section('=', 0, 0);
    bool ok = false;
    const double value = part.section('=', 1).toDouble(&ok);
    if (!ok) continue;
    if (name == kCelsiusName && value >= delay::kAlignLowestCelsius && value <= delay::kAlignHighestCelsius) {
      in.celsius = value;
    } else if (name.startsWith("CH") && value >= 0 && value <= kMaxCentimetres) {
      const int ch = name.mid(2).toInt(&ok) - 1;
      if (ok && ch >= 0 && ch < ::layout::kChannelCount) in.centimetres[ch] = value;
    }
  }
  return in;
}

}  // namespace

AlignmentInputs RememberedAlignment(const QString& processor) {
  QString text;
  platform::SettingsStore().readString(kDistancesKey, processor, &text);
  return InputsOf(text);
}

void RememberAlignment(const QString& processor, const AlignmentInputs& inputs) {
  platform::SettingsStore store;
  store.createKey(kDistancesKey);
  store.writeString(kDistancesKey, processor, InputsText(inputs));
  store.sync();
}

TimeAlignDlg::TimeAlignDlg(QWidget* parent, std::vector<Row> rows, bool inches, const AlignmentInputs& shown)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      rows_(std::move(rows)),
      inches_(inches),
      temperature_(new QDoubleSpinBox(this)) {
  const QString title = platform::text2("按距离设置延时", "Delays from distances");
  setWindowTitle(title);
  const double perUnit = inches_ ? delay::kCentimetresPerInch : 1.0;
  const QString unit = inches_ ? QStringLiteral("in") : QStringLiteral("cm");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(platform::text2("扬声器", "Speaker"), this), 0, 0);
  grid->addWidget(new QLabel(platform::text2("到听音位的距离", "Distance to the seat"), this), 0, 1, 1, 2);
  grid->addWidget(new QLabel(platform::text2("延时", "Delay"), this), 0, 3);
  auto* validator = new QDoubleValidator(0, kMaxCentimetres / perUnit, kDistanceDecimals, this);
  validator->setNotation(QDoubleValidator::StandardNotation);
  validator->setLocale(QLocale::c());
  for (int r = 0; r < RowCount(); ++r) {
    grid->addWidget(new QLabel(QString("CH%1 %2").arg(rows_[r].channel + 1).arg(rows_[r].name), this), r + 1, 0);
    auto* edit = new QLineEdit(this);
    edit->setValidator(validator);
    edit->setPlaceholderText(platform::text2("不变", "unchanged"));
    edit->setFont(Resources().font14);
    const auto known = shown.centimetres.find(rows_[r].channel);
    if (known != shown.centimetres.end()) {
      edit->setText(QLocale::c().toString(known->second / perUnit, 'f', kDistanceDecimals));
    }
    distance_.push_back(edit);
    grid->addWidget(edit, r + 1, 1);
    grid->addWidget(new QLabel(unit, this), r + 1, 2);
    delay_.push_back(new QLabel(this));
    delay_.back()->setMinimumWidth(QFontMetrics(font()).horizontalAdvance("20.000 ms (at most 20)"));
    grid->addWidget(delay_.back(), r + 1, 3);
    connect(edit, &QLineEdit::textChanged, this, &TimeAlignDlg::ShowDelays);
  }
  temperature_->setRange(delay::kAlignLowestCelsius, delay::kAlignHighestCelsius);
  temperature_->setDecimals(kDistanceDecimals);
  temperature_->setValue(shown.celsius);
  temperature_->setFont(Resources().font14);
  grid->addWidget(new QLabel(platform::text2("温度", "Temperature"), this), RowCount() + 1, 0);
  grid->addWidget(temperature_, RowCount() + 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("°C"), this), RowCount() + 1, 2);
  connect(temperature_, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &TimeAlignDlg::ShowDelays);

  QDialogButtonBox* buttons = platform::look::okCancelButtons(this);
  // Wide enough for the whole title in the title bar.
  buttons->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(title) + kTitleBarExtras);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  platform::look::applyDialogLook(this);
  ShowDelays();
}

std::vector<delay::SpeakerDistance> TimeAlignDlg::Distances() const {
  std::vector<delay::SpeakerDistance> distances;
  for (int r = 0; r < RowCount(); ++r) {
    if (distance_[r]->text().isEmpty() || !distance_[r]->hasAcceptableInput()) continue;
    const double value = QLocale::c().toDouble(distance_[r]->text());
    distances.push_back({rows_[r].channel, inches_ ? value * delay::kCentimetresPerInch : value});
  }
  return distances;
}

double TimeAlignDlg::Celsius() const { return temperature_->value(); }

AlignmentInputs TimeAlignDlg::Inputs() const {
  AlignmentInputs in;
  for (const delay::SpeakerDistance& d : Distances()) in.centimetres[d.channel] = d.centimetres;
  in.celsius = Celsius();
  return in;
}

QString TimeAlignDlg::DelayText(int row) const { return delay_[row]->text(); }

void TimeAlignDlg::ShowDelays() {
  const delay::Alignment a = delay::AlignToFarthest(Distances(), Celsius());
  bool allValid = a.Ok();
  for (int r = 0; r < RowCount(); ++r) {
    delay_[r]->clear();
    if (distance_[r]->text().isEmpty()) continue;
    if (!distance_[r]->hasAcceptableInput()) {
      delay_[r]->setText(platform::text2("距离无效", "not a distance"));
      allValid = false;
      continue;
    }
    const auto d = std::find_if(a.delays.begin(), a.delays.end(),
                                [&](const delay::AlignedDelay& x) { return x.channel == rows_[r].channel; });
    if (d == a.delays.end()) continue;
    const QString ms = QString::number(d->heldMs, 'f', 3);
    delay_[r]->setText(d->clamped ? platform::text2("%1 ms (最大 20)", "%1 ms (at most 20)").arg(ms)
                                  : QString("%1 ms").arg(ms));
  }
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->isDefault()) b->setEnabled(allValid);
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

void OpenTimeAlignment(MainForm& form, CKTV_Data& model, LinkMutex& lock, const QString& processor) {
  std::vector<TimeAlignDlg::Row> rows;
  {
    LinkGuard hold(lock);
    rows = AlignableRows(model);
  }
  if (rows.empty()) {
    platform::messageBox(form.Graph()->window(), "没有扬声器位置在使用。", "No speaker position is in use.");
    return;
  }
  TimeAlignDlg dlg(form.Graph()->window(), std::move(rows), form.DelayUnit() == kDelayInch,
                   RememberedAlignment(processor));
  if (dlg.exec() != QDialog::Accepted) return;
  const delay::Alignment a = delay::AlignToFarthest(dlg.Distances(), dlg.Celsius());
  if (!a.Ok()) return;  // OK is only enabled while every value is valid
  RememberAlignment(processor, dlg.Inputs());
  edits::ChannelEdits e = form.Edits();
  {
    LinkGuard hold(lock);
    delay::SetAlignedDelays(e, model, a);
  }
  form.ShowEdit(e.Report());
}

}  // namespace app
