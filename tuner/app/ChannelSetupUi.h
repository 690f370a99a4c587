#pragma once
// The form's channel set-up: the speaker-type menu of the ten type buttons,
// the type reset (3417), the left/right link (2247) and the routing matrix
// (3418). Every change goes through the edit service; the form and the open
// routing matrix show the model afterwards.

#include <QObject>
#include <QPointer>

#include <functional>

#include "tuner/app/LimiterDlg.h"

class QAction;
class QMenu;

namespace app {

class CDSP550View;
class MainForm;

class ChannelSetupUi : public QObject {
  Q_OBJECT
 public:
  // Registers with the view's form; lives as long as the view.
  explicit ChannelSetupUi(CDSP550View& view);
  ~ChannelSetupUi() override;

  void OpenTypeMenu(int channel);
  // A command of the type menu (base + type, base by the language).
  void AssignType(int commandId);
  void ResetTypes();
  void ToggleLink();
  void OpenRouting();
  void CloseRouting();
  LimiterDlg* Routing() const { return routing_; }

  // Test seams: how a menu and a modal dialog are run (the default shows them).
  void SetMenuRunner(std::function<QAction*(QMenu&)> run) { runMenu_ = std::move(run); }
  void SetDialogRunner(std::function<int(class QDialog&)> run) { runDialog_ = std::move(run); }

 private:
  MainForm& Form() const;
  int RunDialog(QDialog& dialog);

  CDSP550View& view_;
  QPointer<LimiterDlg> routing_;
  std::function<QAction*(QMenu&)> runMenu_;
  std::function<int(QDialog&)> runDialog_;
};

}  // namespace app
