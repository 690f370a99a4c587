#pragma once
// The firmware update dialog: the image file (edit and browse button), the
// update button, a progress bar and a blue status line, and the factory
// reset. Modal; browsing, resetting and closing are refused while an update
// runs (the search for the device included). The update itself is the
// core's FirmwareUpdate, owned by the view's link; the dialog follows it
// through the view's link events.

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;

namespace app {

class CDSP550View;

class UpdateDlg : public QDialog {
  Q_OBJECT
 public:
  explicit UpdateDlg(CDSP550View& view);

  QLineEdit* FileEdit() const { return fileEdit_; }
  QPushButton* BrowseButton() const { return browse_; }
  QPushButton* UpdateButton() const { return update_; }
  QPushButton* FactoryResetButton() const { return reset_; }
  QPushButton* CloseButton() const { return close_; }
  QProgressBar* Progress() const { return progress_; }
  QString Status() const;
  // An update runs, or the device for one is being searched.
  bool IsBusy() const;

 public slots:
  void reject() override;

 private:
  void OnBrowse();
  void OnUpdate();
  void OnSearchTick();
  void OnFactoryReset();
  void OnLinkEvent(int msg, qintptr wParam);
  void Started();
  void SetStatus(const char* text);
  bool RefusedWhileBusy();

  CDSP550View& view_;
  QLineEdit* fileEdit_;
  QPushButton *browse_, *update_, *reset_, *close_;
  QProgressBar* progress_;
  QLabel* status_;
  QTimer search_;
  QElapsedTimer searching_;
};

}  // namespace app
