#pragma once
// Undo and redo of user actions. Each ChannelEdits handed to Record() is one
// action; the history keeps, per step, the channels it touched as they were
// before and after, and the speaker-type table and link groups when the step
// changed them. A drag (many edits between BeginDrag and EndDrag) is one
// step. Putting a step back goes through the channels' own send marks, so a
// connected processor follows as it does for any edit.
//
// A step's "after" is taken when the step is sealed: when the next action
// first changes the model, when the link ends, or before an undo or redo.
// Seal, Undo and Redo read and change the model: call them under the link
// lock (the recorded edits run under it anyway).

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/SpeakerTypes.h"

class CKTV_Data;

namespace edits {

using GroupTable = std::array<int, layout::kChannelCount>;

// One undo step: what one user action changed.
struct EditStep {
  std::vector<int> channels;  // in the order the action first touched them
  std::vector<CKTV_OutData::Settings> before, after;
  speaker_types::TypeTable typesBefore{}, typesAfter{};
  GroupTable groupsBefore{}, groupsAfter{};
};

class EditHistory {
 public:
  // Steps kept; the oldest goes first. Enough for a tuning session's
  // corrections while bounding memory (a step holds at most ten channels).
  static constexpr std::size_t kDefaultDepth = 100;

  explicit EditHistory(CKTV_Data& model, std::size_t depth = kDefaultDepth);

  // The changes e makes become part of the history.
  void Record(ChannelEdits& e);
  // A recorded action on the model.
  ChannelEdits NewAction(bool marked);
  // Actions from here to EndDrag are one step. source names the control
  // dragged; a drag of another control starts a step of its own.
  void BeginDrag(int source);
  void EndDrag();
  // Completes the open step (its "after" taken); a step that changed nothing
  // is dropped.
  void Seal();

  // Puts back the last step (undo) or the last undone one (redo) and says
  // which channels and controls changed: kSpeakerType (send system item
  // 145) and kLinkGroups when the step had changed them. With mark, what
  // changed is marked for sending. An empty report when there is none.
  EditReport Undo(bool mark);
  EditReport Redo(bool mark);
  // Whether Undo/Redo would do anything (the open step counts once sealed:
  // call Seal first).
  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  std::size_t UndoCount() const { return done_.size(); }

  // What the processor holds changed under the history (read-back, recall,
  // preset load): every step is forgotten.
  void Clear();

 private:
  void BeforeChange(int action, int channel);
  EditReport Put(const EditStep& step, bool toBefore, bool mark);
  GroupTable Groups() const;

  CKTV_Data& model_;
  std::size_t depth_;
  std::deque<EditStep> done_;      // oldest first
  std::vector<EditStep> undone_;   // the next redo last
  std::optional<EditStep> open_;   // the step being recorded
  int openAction_ = 0;
  bool openInDrag_ = false;
  int nextAction_ = 0;
  std::optional<int> dragSource_;
};

// One report of a slider: the reports while it moves are one step, which
// its last report (release, key, wheel) ends.
class SliderReport {
 public:
  SliderReport(EditHistory* history, int slider, bool moving) : history_(history), moving_(moving) {
    if (history_ && moving_) history_->BeginDrag(slider);
  }
  ~SliderReport() {
    if (history_ && !moving_) history_->EndDrag();
  }
  SliderReport(const SliderReport&) = delete;
  SliderReport& operator=(const SliderReport&) = delete;

 private:
  EditHistory* history_;
  bool moving_;
};

}  // namespace edits
