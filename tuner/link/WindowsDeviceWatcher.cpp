// Device notifications for HID interfaces, received by a message-only window
// on a thread of its own; each arrival or removal compares the enumeration
// with the one before, so only the processor's own devices are reported.
#include <windows.h>
#include <dbt.h>

#include <future>
#include <thread>

#include "tuner/link/DevicePresence.h"
#include "tuner/link/SystemDeviceWatcher.h"

namespace {

// The interface class every HID device registers.
constexpr GUID kHidInterface = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr wchar_t kWindowClass[] = L"caraudio-tuner-device-watcher";
// The destructor posts this to the watcher's window, and Receive turns it into the end of the
// message loop.
constexpr UINT kStop = WM_APP + 1;

class WindowsDeviceWatcher : public SystemDeviceWatcher {
 public:
  WindowsDeviceWatcher(HidBackend& backend, Listener listener) : presence_(backend, std::move(listener)) {}

  // The stop message goes out only when a window exists. The thread is joined either way, and
  // after a failed Start, Run has already returned.
  ~WindowsDeviceWatcher() override {
    if (window_) PostMessageW(window_, kStop, 0, 0);
    if (thread_.joinable()) thread_.join();
  }

  // Blocks until Run reports whether the window and the notification were set up. That way window_
  // is written before this returns, and so before the destructor can read it.
  bool Start() {
    std::promise<bool> started;
    std::future<bool> ready = started.get_future();
    thread_ = std::thread(&WindowsDeviceWatcher::Run, this, std::move(started));
    return ready.get();
  }

 private:
  void Run(std::promise<bool> started) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowsDeviceWatcher::Receive;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when registered before
    HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    HDEVNOTIFY notification = nullptr;
    if (window) {
      // The static Receive finds this watcher through the window's user data. It is set before the
      // notification is registered.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      DEV_BROADCAST_DEVICEINTERFACE_W filter{};
      filter.dbcc_size = sizeof filter;
      filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
      filter.dbcc_classguid = kHidInterface;
      // Asks only for notices about HID device interfaces.
      notification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    // Without a notification the thread ends at once and Start gives false, so
    // SystemDeviceWatcher::Start returns nullptr.
    if (!notification) {
      if (window) DestroyWindow(window);
      started.set_value(false);
      return;
    }
    window_ = window;
    started.set_value(true);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    UnregisterDeviceNotification(notification);
    DestroyWindow(window);
  }

  static LRESULT CALLBACK Receive(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WindowsDeviceWatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Both an arrival and a removal make presence_ compare the enumeration with the one before.
    // Other device-change messages go to the default handler.
    if (self && msg == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
      self->presence_.Update();
      return TRUE;
    }
    // Ends the GetMessageW loop in Run, which then unregisters the notification and destroys the
    // window on its own thread.
    if (msg == kStop) {
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
  }

  DevicePresence presence_;
  HWND window_ = nullptr;  // set before Start returns, read by the destructor
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SystemDeviceWatcher> SystemDeviceWatcher::Start(HidBackend& backend, Listener listener) {
  auto watcher = std::make_unique<WindowsDeviceWatcher>(backend, std::move(listener));
  if (!watcher->Start()) return nullptr;
  return watcher;
}
