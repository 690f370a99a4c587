#pragma once
// The main view's side of the device link: the HID backend (USB, or the
// built-in processor simulator), the connection, the device watcher, and the
// handlers of the link's posted notifications. The model and link reactions
// are the core's (HandleLinkEvent); this class adds what the screen shows:
// the transfer progress window and the failure messages. The form hears of
// every handled notification through CDSP550View::linkEvent.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "tuner/link/Connection.h"
#include "tuner/link/HeadlessView.h"

class DeviceWatcher;
class SystemDeviceWatcher;
namespace firmware {
class FirmwareUpdate;
}
class HidBackend;
class ProcessorSimulator;

namespace platform {
class CoreSettingsStore;
}

namespace app {

class CDSP550View;

class ViewLink : public QObject {
  Q_OBJECT
 public:
  ViewLink(CDSP550View& view, bool simulator);
  ~ViewLink() override;

  Connection& Link() { return *connection_; }
  firmware::FirmwareUpdate& Update() { return *update_; }
  // The built-in processor when running with --simulator, else nullptr.
  ProcessorSimulator* Simulator() const { return simulator_.get(); }

  // Start-up and the connect button: open the first matching device and
  // start the connect sequence. False when no device was found.
  bool ConnectFirst();
  // Closing the program: stop the threads and release the device's claim.
  void Shutdown();
  // Asked before a connect the program starts by itself (a processor
  // plugged in, or back after a firmware update); false leaves it be.
  void SetConnectQuestion(std::function<bool()> agree) { agree_ = std::move(agree); }
  // After a completed update: connects again once the processor is back.
  bool IsReconnecting() const { return reconnect_.isActive(); }

  // How long the processor may take to come back after an update, and how
  // often it is looked for meanwhile.
  static constexpr int kReconnectLimitMs = 30000;
  static constexpr int kReconnectRetryMs = 500;

 private:
  void Handle(int msg, intptr_t wParam, intptr_t lParam);
  void OnDeviceChange(bool arrived, const std::string& path);
  void OnReconnectTick();

  CDSP550View& view_;
  std::shared_ptr<ProcessorSimulator> simulator_;
  std::unique_ptr<HidBackend> backend_;
  std::unique_ptr<platform::CoreSettingsStore> claims_;
  std::unique_ptr<Connection> connection_;
  // The system's device events for real processors; the simulator (or a
  // system without them) is polled.
  std::unique_ptr<SystemDeviceWatcher> systemWatcher_;
  std::unique_ptr<firmware::FirmwareUpdate> update_;
  std::unique_ptr<DeviceWatcher> watcher_;
  bool shutDown_ = false;
  std::function<bool()> agree_;
  QTimer reconnect_;
  QElapsedTimer reconnecting_;
};

}  // namespace app
