#pragma once
// The view's message box object: shows the not-connected notice, "无法连接设备"
// / "unable to connect", or why a connect found nothing to connect to, with
// an OK button only.

class QWidget;
class UsbTransport;

namespace app {

class CMsgBox {
 public:
  explicit CMsgBox(QWidget* parent) : parent_(parent) {}
  void ShowNotConnected() const;
  void ShowConnectFailure(const UsbTransport& transport) const;

 private:
  QWidget* parent_;
};

}  // namespace app
