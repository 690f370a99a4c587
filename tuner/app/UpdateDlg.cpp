#include "tuner/app/UpdateDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "tuner/app/AppResources.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/ViewLink.h"
#include "tuner/link/FirmwareUpdate.h"
#include "tuner/platform/DialogLook.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"

namespace app {

namespace {
constexpr const char* kImageFilter = "*.contr;*.dsp";
constexpr int kFileEditWidth = 340;
// The status line's blue, light enough to read on the dark panel.
constexpr const char* kStatusBlue = "color: #64b4ff";
}  // namespace

UpdateDlg::UpdateDlg(CDSP550View& view)
    : QDialog(&view),
      view_(view),
      fileEdit_(new QLineEdit(view.FirmwareName(), this)),
      browse_(new QPushButton(platform::text2("浏览...", "Browse..."), this)),
      update_(new QPushButton(platform::text2("更新", "Update"), this)),
      reset_(new QPushButton(platform::text2("恢复出厂设置", "Factory Reset"), this)),
      close_(new QPushButton(platform::text2("关闭", "Close"), this)),
      progress_(new QProgressBar(this)),
      status_(new QLabel(this)) {
  setWindowTitle(platform::text2("设备固件更新", "Device Firmware Update"));
  status_->setStyleSheet(kStatusBlue);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  for (QWidget* w : std::initializer_list<QWidget*>{fileEdit_, browse_, update_, reset_, close_, status_}) {
    w->setFont(Resources().font14);
  }
  auto* grid = new QGridLayout(this);
  grid->addWidget(fileEdit_, 0, 0, 1, 3);
  grid->addWidget(browse_, 0, 3);
  grid->addWidget(progress_, 1, 0, 1, 4);
  grid->addWidget(status_, 2, 0, 1, 4);
  grid->addWidget(update_, 3, 0);
  grid->addWidget(reset_, 3, 1);
  grid->addWidget(close_, 3, 3);
  fileEdit_->setMinimumWidth(kFileEditWidth);
  platform::look::applyDialogLook(this);

  connect(browse_, &QPushButton::clicked, this, &UpdateDlg::OnBrowse);
  connect(update_, &QPushButton::clicked, this, &UpdateDlg::OnUpdate);
  connect(reset_, &QPushButton::clicked, this, &UpdateDlg::OnFactoryReset);
  connect(close_, &QPushButton::clicked, this, &UpdateDlg::reject);
  connect(&view_, &CDSP550View::linkEvent, this, [this](int msg, qintptr w, qintptr) { OnLinkEvent(msg, w); });
  search_.setInterval(view_.Link()->Update().Timings().searchRetryMs);
  connect(&search_, &QTimer::timeout, this, &UpdateDlg::OnSearchTick);
}

QString UpdateDlg::Status() const { return status_->text(); }

bool UpdateDlg::IsBusy() const { return search_.isActive() || view_.Link()->Update().IsRunning(); }

bool UpdateDlg::RefusedWhileBusy() {
  if (!IsBusy()) return false;
  platform::messageBoxText(this, QString::fromUtf8(firmware::BusyText()));
  return true;
}

void UpdateDlg::SetStatus(const char* text) {
  if (text) status_->setText(QString::fromUtf8(text));
}

void UpdateDlg::reject() {
  if (RefusedWhileBusy()) return;
  QDialog::reject();
}

void UpdateDlg::OnBrowse() {
  if (RefusedWhileBusy()) return;
  const QString path = platform::openFileName(this, kImageFilter, view_.FirmwareFolder(),
                                              platform::text2("打开固件文件", "Open Firmware Image"));
  if (path.isEmpty()) return;
  view_.RememberFirmwareFile(path);
  fileEdit_->setText(view_.FirmwareName());
}

void UpdateDlg::OnUpdate() {
  if (IsBusy()) return;
  firmware::FirmwareUpdate& update = view_.Link()->Update();
  if (!update.Load(fileEdit_->text().toStdString())) {
    fileEdit_->setText(view_.FirmwareName());
    return;
  }
  const bool wasConnected = view_.Link()->Link().IsConnected();
  update.PrepareConnect();
  if (wasConnected) emit view_.linkClosed();
  if (update.TryOpen()) return Started();
  SetStatus(firmware::StatusText(firmware::UpdateStatus::kSearching));
  searching_.start();
  search_.start();
}

void UpdateDlg::OnSearchTick() {
  firmware::FirmwareUpdate& update = view_.Link()->Update();
  if (update.TryOpen()) {
    search_.stop();
    return Started();
  }
  if (searching_.elapsed() < update.Timings().searchMs) return;
  search_.stop();
  update.GiveUp();
  SetStatus(firmware::StatusText(firmware::UpdateStatus::kUnableToConnect));
}

void UpdateDlg::Started() {
  progress_->setRange(0, view_.Link()->Update().ProgressRange());
  progress_->setValue(0);
}

void UpdateDlg::OnLinkEvent(int msg, qintptr wParam) {
  switch (msg) {
    case WM_LINK_UPDATE_STATUS:
      SetStatus(firmware::StatusText(static_cast<firmware::UpdateStatus>(wParam)));
      break;
    case WM_LINK_UPDATE_PROGRESS:
      progress_->setValue(std::min(int(wParam), progress_->maximum()));
      break;
    case WM_LINK_FAILURE:
      SetStatus(firmware::StatusText(firmware::UpdateStatus::kUnableToConnect));
      break;
    default:
      break;
  }
}

void UpdateDlg::OnFactoryReset() {
  if (RefusedWhileBusy()) return;
  const QString question = QString::fromUtf8(firmware::FactoryResetQuestion());
  if (platform::messageBoxText(this, question, platform::MessageButtons::YesNo, platform::DefaultButton::Safe) != platform::IDYES) return;
  firmware::RestoreFactorySettings(view_.Link()->Link());
  QDialog::accept();
}

}  // namespace app
