#include "tuner/model/EditHistory.h"

#include <algorithm>

#include "tuner/model/CKTV_Data.h"

namespace edits {

EditHistory::EditHistory(CKTV_Data& model, std::size_t depth) : model_(model), depth_(std::max<std::size_t>(depth, 1)) {}

void EditHistory::Record(ChannelEdits& e) {
  const int action = ++nextAction_;
  e.SetBeforeChange([this, action](int channel) { BeforeChange(action, channel); });
}

ChannelEdits EditHistory::NewAction(bool marked) {
  ChannelEdits e(model_, marked);
  Record(e);
  return e;
}

// Only flags: the open step is sealed by the next change, under the lock.
void EditHistory::BeginDrag(int source) {
  if (dragSource_ == source) return;
  dragSource_ = source;
  openInDrag_ = false;
}

void EditHistory::EndDrag() {
  dragSource_.reset();
  openInDrag_ = false;
}

GroupTable EditHistory::Groups() const {
  GroupTable groups{};
  for (int i = 0; i < layout::kChannelCount; ++i) groups[i] = model_.Groups().Group(i);
  return groups;
}

void EditHistory::BeforeChange(int action, int channel) {
  const bool joins = open_ && (action == openAction_ || (openInDrag_ && dragSource_));
  if (!joins) {
    Seal();
    open_.emplace();
    open_->typesBefore = model_.SpeakerTypes();
    open_->groupsBefore = Groups();
    openInDrag_ = dragSource_.has_value();
  }
  openAction_ = action;
  EditStep& step = *open_;
  if (std::find(step.channels.begin(), step.channels.end(), channel) != step.channels.end()) return;
  step.channels.push_back(channel);
  step.before.push_back(model_.Out(channel).Snapshot());
}

void EditHistory::Seal() {
  if (!open_) return;
  EditStep step = std::move(*open_);
  open_.reset();
  step.typesAfter = model_.SpeakerTypes();
  step.groupsAfter = Groups();
  bool changed = step.typesAfter != step.typesBefore || step.groupsAfter != step.groupsBefore;
  for (std::size_t i = 0; i < step.channels.size(); ++i) {
    step.after.push_back(model_.Out(step.channels[i]).Snapshot());
    changed = changed || step.after[i] != step.before[i];
  }
  if (!changed) return;
  undone_.clear();
  done_.push_back(std::move(step));
  if (done_.size() > depth_) done_.pop_front();
}

EditReport EditHistory::Put(const EditStep& step, bool toBefore, bool mark) {
  EditReport report;
  const auto& states = toBefore ? step.before : step.after;
  for (std::size_t i = 0; i < step.channels.size(); ++i) {
    model_.Out(step.channels[i]).Restore(states[i], mark);
    report.channels.set(step.channels[i]);
  }
  report.controls = kWholeChannel;
  if (step.typesBefore != step.typesAfter) {
    const speaker_types::TypeTable& types = toBefore ? step.typesBefore : step.typesAfter;
    for (int i = 0; i < speaker_types::kTableSize; ++i) model_.SetSpeakerType(i, types[i]);
    report.controls |= kSpeakerType;
  }
  if (step.groupsBefore != step.groupsAfter) {
    const GroupTable& groups = toBefore ? step.groupsBefore : step.groupsAfter;
    for (int i = 0; i < layout::kChannelCount; ++i) model_.Groups().SetGroup(i, groups[i]);
    report.controls |= kLinkGroups;
  }
  return report;
}

EditReport EditHistory::Undo(bool mark) {
  EndDrag();
  Seal();
  if (done_.empty()) return {};
  EditStep step = std::move(done_.back());
  done_.pop_back();
  const EditReport report = Put(step, true, mark);
  undone_.push_back(std::move(step));
  return report;
}

EditReport EditHistory::Redo(bool mark) {
  EndDrag();
  Seal();
  if (undone_.empty()) return {};
  EditStep step = std::move(undone_.back());
  undone_.pop_back();
  const EditReport report = Put(step, false, mark);
  done_.push_back(std::move(step));
  return report;
}

void EditHistory::Clear() {
  open_.reset();
  EndDrag();
  done_.clear();
  undone_.clear();
}

}  // namespace edits
