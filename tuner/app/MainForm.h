#pragma once
// The main form: the small widgets it is built of (ten channel strips, the
// car picture, the crossover box, the system box and the tool row, around
// the response graph and the output panel's frame) and the editing workflow
// behind them. Every edit goes into the model through ChannelEdits under the
// link lock (marked only while connected) and is shown by ShowEdit. Handlers
// send only the system items 144 and 150, at once, and the whole records an
// equaliser reset or all-bypass changes; the scan sends the rest.
// Created by the view in its first initialisation; it registers its handlers
// in the view's message map and hears the link through the view's signals.

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "tuner/app/CarPicture.h"
#include "tuner/app/OutputPanel.h"
#include "tuner/app/SettingsSnapshot.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/EditHistory.h"
#include "tuner/model/ParamImage.h"
#include "tuner/model/SpeakerTypes.h"

class CKTV_Data;
class CKTVCommand;
class QLabel;
class QWidget;

namespace graph {
class CFStatic;
}

namespace app {

class CDSP550View;
class ChannelStrip;
class CrossoverBox;
class SystemBox;
class ToolRow;

// Ids of the form's pop-up menu entries (menu 2065 and load/save 3415).
enum MenuCommand : int {
  kMenuFirmwareUpdate = 1,
  kMenuLanguage = 2,
  kMenuAbout = 3,
  kMenuPresetOpen = 4,
  kMenuPresetSave = 5,
  kMenuEqExport = 6,  // the current channel's equaliser as filter text
  kMenuEqImport = 7,
  kMenuEqFit = 8,     // automatic equalisation from a measurement
  kMenuUndo = 9,
  kMenuRedo = 10,
  kMenuExportCurves = 11,  // the shown curves as CSV
  kMenuExportGraph = 12,   // the graph as PNG
};

class MainForm : public QObject {
  Q_OBJECT
 public:
  explicit MainForm(CDSP550View& view);
  ~MainForm() override;

  // ---- operations of the form ----
  void SelectChannel(int n);
  void RefreshAllControls();
  // After an edit from any surface: every control showing a value the edit
  // changed (form, both panel pages, graph) shows the model's value.
  void ShowEdit(const edits::EditReport& report);
  void RelabelForLanguage();
  void ShowSpeakerPositions();
  // System item 144 or 150 pushed into the queue at once (when connected).
  void SendSystemItem(int item);
  // Channel n sent whole, muted around the transfer (when connected).
  void SendChannelWhole(int n);
  void MuteLinkGroup(int n);
  void RestoreLinkGroup(int n);
  // n's link group sent whole, muted around the transfer (when connected).
  void SendGroupWholeMuted(int n);
  // Resets the equaliser of every channel of the current channel's link group.
  void ResetLinkGroupEq();
  // Button 2331: asks, then resets the current channel's equaliser (and its
  // pair partner while linked).
  void ResetCurrentEq();
  // Button 2388: bypasses (or restores) every band of the current channel's
  // link group.
  void ToggleAllBypass();
  // A loaded or saved preset's name into the hidden edit 1002 (its first 13
  // characters) and, after "TARN 770:", the hidden static 2284.
  void ShowPresetName(const QString& name);
  // Menu entries (what the pop-up menus run).
  void RunMenuCommand(int command);
  // Undo and redo (Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z, menu 2065): the step is
  // put back through the send marks and shown through ShowEdit.
  void Undo();
  void Redo();
  // The same keys on another window of the program (the routing matrix).
  void AddUndoKeys(QWidget* window);
  edits::EditHistory& History() { return history_; }
  // The curves the graph shows (the current channel and those switched on),
  // as CSV; the graph as PNG. False, with a message box, when the file
  // cannot be written.
  bool ExportCurves(const QString& path);
  bool ExportGraph(const QString& path);
  std::vector<int> ShownChannels() const;

  // Before any connect: when the form holds values the processor does not
  // (edits made unconnected, since the last read-back), asks whether to send
  // them or read the processor's, naming them. False: the user cancelled.
  bool AgreeToConnect();
  // The form's values as the processor holds them now: at start (nothing
  // read yet), after a read-back, and when a read-back link ends (its edits
  // went out).
  void TakeProcessorCopy();
  // A preset file now holds the form's values (saved, or just opened).
  void TakeFileCopy();
  // What the form holds that neither the processor nor a preset file does
  // (edits made unconnected), one line per channel or system value; empty
  // while connected, when nothing was edited or when it was saved.
  QStringList UnsentEdits();
  // Closing the window: with unsent edits, asks whether to send them, save
  // them to a file, discard them or keep the window open. False: the window
  // stays (cancelled, not saved, or sending first: it closes once the
  // processor has them).
  bool AgreeToClose();

  // ---- state ----
  int CurrentChannel() const { return current_; }
  int DelayUnit() const;
  bool IsConnected() const;
  bool IsLinkOn() const;
  // The link switched on for the pairs (channel buttons of the current
  // channel's pair checked, type buttons disabled) or off (every channel its
  // own group again, pairs cleared, type buttons enabled).
  void ShowLinkOn(const speaker_types::PairTable& pairs);
  void EndLink();
  // The edit service for one user action, marking as the connection allows
  // and recorded as one undo step.
  edits::ChannelEdits Edits();
  bool ClosedByButton() const { return closedByButton_; }
  graph::CFStatic* Graph() const { return graph_; }
  // The note beside the title that says the form is offline.
  QLabel* OfflineNote() const { return offlineNote_; }
  // Frame control 1368 and the panel inside it.
  QWidget* OutputFrame() const { return outputFrame_; }
  void SetOutputPanel(OutputPanel* panel) { panel_ = panel; }
  // What a tool button or menu entry of a later dialog runs (3415 entries,
  // 3417, 3418, 2247, firmware update, speaker-type buttons 3400 + i).
  void SetAction(int idOrMenu, std::function<void()> action);
  void SetSpeakerTypeMenu(std::function<void(int channel)> open) { openTypeMenu_ = std::move(open); }

 signals:
  // Every control was brought in line with the model: open dialogs follow.
  void controlsRefreshed();
  // An edit was shown (ShowEdit): windows of their own follow it.
  void editShown(const edits::EditReport& report);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Building and showing (MainForm.cpp).
  void CreateControls();
  void SkinButtons();
  void FillCombos();
  void WatchControls();
  void RefillCrossover(int n);
  void ShowChannelGain(int ch);
  void ShowMasterVolume();
  void ShowDelays();
  void SetChannelButtonsOfPair(int ch, bool on);
  // The current channel's speaker position marked on the car picture.
  void ShowCurrentPosition();
  // The link button and pairs as the model's link groups say.
  void ShowLinkGroups();
  void ShowLinkOff();

  // The edit loop, undo and redo (MainFormEdits.cpp).
  void RegisterHandlers();
  void OnMute(int id);
  void OnPhase(int id);
  void OnGainEdit(int ch);
  void OnGainSlider(int id, int pos, bool moved);
  void OnLine(int id);
  void OnChannelButton(int id);
  void OnSpeakerPosition(int id);
  void OnDelayEdit(int id);
  void OnDelayUnit(int id);
  void OnCrossoverType(bool highPass, int index);
  void OnCrossoverSlope(bool highPass, int index);
  void OnCrossoverFrequency(bool highPass);
  void OnMasterVolume(int value, bool fromSlider);
  void OnMasterSound();
  void OnDropChoice(int id, int index);
  void OnControlDelay();
  void OnGraphChanged(int index);
  void PutBack(bool undo);

  // Device side, link and menus (MainFormDevice.cpp).
  void OnLinkEvent(int msg);
  void OnLinkEnded();
  // After the read-back the user chose to replace: the form's values back,
  // marked for sending.
  void SendKeptSettings();
  void OnConnectButton();
  void OnClose();
  // Every value a read-back would replace, as the form holds it now.
  SettingsSnapshot FormSnapshot();
  // The connect button and the offline note, as the link stands.
  void ShowConnectState();
  // The offline note: shown while no processor is connected, naming unsent edits.
  void ShowOfflineState();
  // Sending at close: the window closes once the processor holds everything.
  void CloseWhenSent();
  void ShowMenu(int buttonId);
  void PushItem31(int ch);
  void PushWholeRecord(int ch);
  void ResetChannelEq(edits::ChannelEdits& e, int ch);
  // Every channel of n's link group, n included.
  void ForEachInGroup(int n, const std::function<void(int)>& fn);
  int PartnerOf(int ch) const;

  // Curve export (MainFormExport.cpp).
  void ExportTo(int command);

  CDSP550View& view_;
  CKTV_Data& model_;
  CKTVCommand& engine_;
  edits::EditHistory history_;
  OutputPanel* panel_ = nullptr;

  // The parts in the order they are built, which is the form's tab order.
  graph::CFStatic* graph_ = nullptr;
  QWidget* outputFrame_ = nullptr;
  std::vector<ChannelStrip> strips_;
  std::unique_ptr<CarPicture> car_;
  std::unique_ptr<CrossoverBox> crossover_;
  std::unique_ptr<SystemBox> system_;
  std::unique_ptr<ToolRow> tools_;

  int current_ = 0;
  bool closedByButton_ = false;
  std::array<int, ::layout::kChannelCount> savedSoundOn_{};
  speaker_types::PairTable pairs_{};
  std::map<int, std::function<void()>> actions_;
  std::function<void(int)> openTypeMenu_;
  SettingsSnapshot processorCopy_;
  bool readBack_ = false;  // the open link was read back
  std::optional<SettingsSnapshot> sendAfterReadBack_;
  std::optional<SettingsSnapshot> fileCopy_;  // what the last preset file opened or saved holds
  QLabel* offlineNote_ = nullptr;
  QTimer closeWhenSent_;
};

}  // namespace app
