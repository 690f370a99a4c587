// Undo and redo over the edit service: every kind of action comes back
// whole, drags are one step, a new action drops the redo steps, the depth
// is bounded and a put-back step is marked for sending only when asked.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/EditHistory.h"

using edits::ChannelEdits;
using edits::EditHistory;

namespace {

// Everything an action may change.
struct ModelState {
  std::vector<CKTV_OutData::Settings> channels;
  std::vector<int> types, groups;
  bool operator==(const ModelState& o) const { return channels == o.channels && types == o.types && groups == o.groups; }
};

ModelState StateOf(const CKTV_Data& m) {
  ModelState s;
  for (int ch = 0; ch < layout::kChannelCount; ++ch) {
    s.channels.push_back(m.Out(ch).Snapshot());
    s.groups.push_back(m.Groups().Group(ch));
  }
  for (int i = 0; i < speaker_types::kTableSize; ++i) s.types.push_back(m.SpeakerType(i));
  return s;
}

class EditHistoryTest : public ::testing::Test {
 protected:
  // One user action through the recorded edit service.
  void Act(const std::function<void(ChannelEdits&)>& edit, bool marked = false) {
    ChannelEdits e(model, marked);
    history.Record(e);
    edit(e);
  }
  void LinkFirstPair() {
    Act([](ChannelEdits& e) {
      speaker_types::PairTable pairs{};
      pairs[0] = {1, 0, 1};
      e.LinkPairs(pairs, true);
    });
  }

  CKTV_Data model;
  EditHistory history{model};
};

struct ActionCase {
  const char* name;
  bool linked;  // CH1 and CH2 linked first
  std::function<void(ChannelEdits&)> edit;
};

const ActionCase kActions[] = {
    {"linked gain", true, [](ChannelEdits& e) { e.SetGain(0, 35); }},
    {"linked band drag", true, [](ChannelEdits& e) { e.DragBand(1, 4, 180, 260); }},
    {"crossover", false, [](ChannelEdits& e) { e.SetCrossoverFrequency(edits::Surface::kForm, 2, true, 300); }},
    {"routing row", false, [](ChannelEdits& e) { e.SetRoutingLevels(3, 9, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}); }},
    {"speaker type", false, [](ChannelEdits& e) { e.AssignSpeakerType(4, 13); }},
    {"type reset", false, [](ChannelEdits& e) { e.ResetSpeakerTypes(false); }},
    {"link copy", false,
     [](ChannelEdits& e) {
       speaker_types::PairTable pairs{};
       pairs[0] = {1, 2, 3};
       e.LinkPairs(pairs, false);
     }},
    {"eq mode", true, [](ChannelEdits& e) { e.ChangeEqMode(0, 1); }},
    {"all bypass", true, [](ChannelEdits& e) { e.SetGroupAllBypass(1, true); }},
    {"channel copy", false, [](ChannelEdits& e) { e.CopyChannel(5, 6); }},
    {"limiter and delay", false,
     [](ChannelEdits& e) {
       e.SetLimiterThreshold(7, 120);
       e.SetDelay(7, 44);
     }},
};

}  // namespace

TEST_F(EditHistoryTest, EveryKindOfActionIsUndoneAndRedoneWhole) {
  for (const ActionCase& c : kActions) {
    SCOPED_TRACE(c.name);
    CKTV_Data fresh;
    EditHistory h(fresh);
    auto act = [&](const std::function<void(ChannelEdits&)>& edit) {
      ChannelEdits e(fresh, false);
      h.Record(e);
      edit(e);
    };
    // Values that differ from the factory ones, so that copies and resets change something.
    act([](ChannelEdits& e) {
      for (int ch = 0; ch < layout::kChannelCount; ++ch) {
        e.SetBandGain(ch, ch, 150 + ch * 10);
        e.SetGain(ch, 20 + ch);
        e.SetRoutingLevel(ch, ch, 77);
      }
    });
    if (c.linked) {
      act([](ChannelEdits& e) {
        speaker_types::PairTable pairs{};
        pairs[0] = {1, 0, 1};
        e.LinkPairs(pairs, true);
      });
    }
    const ModelState before = StateOf(fresh);
    act(c.edit);
    h.Seal();
    const ModelState after = StateOf(fresh);
    ASSERT_FALSE(after == before);

    const edits::EditReport undone = h.Undo(false);
    EXPECT_TRUE(StateOf(fresh) == before);
    EXPECT_FALSE(undone.Empty());
    h.Redo(false);
    EXPECT_TRUE(StateOf(fresh) == after);
  }
}

TEST_F(EditHistoryTest, LinkedEditIsOneStepAndItsUndoIsMarkedOnlyWhenConnected) {
  LinkFirstPair();
  Act([](ChannelEdits& e) { e.SetGain(0, 50); });
  Act([](ChannelEdits& e) { e.SetGain(1, 30); });
  model.ResetPending();

  edits::EditReport r = history.Undo(true);
  EXPECT_EQ(model.Out(0).Gain(), 50);
  EXPECT_EQ(model.Out(1).Gain(), 50);
  EXPECT_TRUE(r.Changed(0) && r.Changed(1));
  EXPECT_TRUE(model.Out(0).IsPending(CKTV_OutData::kPendChannel));
  EXPECT_TRUE(model.Out(1).IsPending(CKTV_OutData::kPendChannel));
  EXPECT_FALSE(model.Out(0).IsPending(CKTV_OutData::kPendLimiter)) << "only the blocks that changed";

  model.ResetPending();
  history.Redo(false);
  EXPECT_EQ(model.Out(1).Gain(), 30);
  EXPECT_FALSE(model.AnyPending());

  // A band frequency put back walks there as an edit does.
  Act([](ChannelEdits& e) { e.SetBandFrequency(0, 3, 8000); });
  history.Undo(true);
  EXPECT_TRUE(model.Out(0).Band(3).IsPending());
  EXPECT_EQ(model.Out(0).Band(3).Frequency(), model.Out(1).Band(3).Frequency());
}

TEST_F(EditHistoryTest, AllBypassRedoneKeepsTheBandGainsToComeBackTo) {
  Act([](ChannelEdits& e) { e.SetBandGain(0, 2, 260); });
  Act([](ChannelEdits& e) { e.SetGroupAllBypass(0, true); });
  history.Undo(false);
  history.Redo(false);
  EXPECT_TRUE(model.Out(0).Band(2).IsInactive());
  Act([](ChannelEdits& e) { e.SetGroupAllBypass(0, false); });
  EXPECT_EQ(model.Out(0).Band(2).GainCode(), 260);
}

TEST_F(EditHistoryTest, DragIsOneStepAndAnotherControlsDragIsAnother) {
  history.BeginDrag(1);
  for (int code : {10, 20, 30}) Act([code](ChannelEdits& e) { e.SetGain(0, code); });
  history.BeginDrag(2);  // another control: the first drag's step is complete
  Act([](ChannelEdits& e) { e.SetGain(1, 5); });
  history.EndDrag();
  Act([](ChannelEdits& e) { e.SetGain(0, 40); });
  history.Seal();
  EXPECT_EQ(history.UndoCount(), 3u);

  history.Undo(false);
  EXPECT_EQ(model.Out(0).Gain(), 30);
  history.Undo(false);
  EXPECT_EQ(model.Out(1).Gain(), 60);
  history.Undo(false);
  EXPECT_EQ(model.Out(0).Gain(), 60) << "the whole drag at once";
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(EditHistoryTest, NewActionDropsRedoButOneThatChangesNothingDoesNot) {
  Act([](ChannelEdits& e) { e.SetGain(0, 10); });
  Act([](ChannelEdits& e) { e.SetGain(0, 20); });
  history.Undo(false);
  Act([](ChannelEdits& e) { e.SetGain(0, 10); });  // the value it has: no step
  history.Seal();
  EXPECT_TRUE(history.CanRedo());
  Act([](ChannelEdits& e) { e.SetDelay(0, 5); });
  history.Seal();
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.UndoCount(), 2u);
}

TEST_F(EditHistoryTest, DepthIsBoundedAndClearForgetsEverything) {
  EditHistory shallow(model, 3);
  for (int code = 1; code <= 5; ++code) {
    ChannelEdits e(model, false);
    shallow.Record(e);
    e.SetGain(0, code);
  }
  int undone = 0;
  while (!shallow.Undo(false).Empty()) ++undone;
  EXPECT_EQ(undone, 3);
  EXPECT_EQ(model.Out(0).Gain(), 2) << "the oldest steps are gone";

  Act([](ChannelEdits& e) { e.SetGain(3, 7); });
  history.Clear();
  EXPECT_TRUE(history.Undo(false).Empty());
  EXPECT_EQ(model.Out(3).Gain(), 7);
}

TEST_F(EditHistoryTest, UndoneLinkUnlinksAndRedoneLinkLinksAgain) {
  Act([](ChannelEdits& e) { e.SetGain(0, 44); });
  LinkFirstPair();
  EXPECT_EQ(model.Out(1).Gain(), 44);
  edits::EditReport r = history.Undo(false);
  EXPECT_TRUE(r.Has(edits::kLinkGroups));
  EXPECT_FALSE(model.Groups().IsLinked(0));
  EXPECT_EQ(model.Out(1).Gain(), 60);
  history.Redo(false);
  EXPECT_TRUE(model.Groups().IsLinked(1));
  EXPECT_EQ(model.Out(1).Gain(), 44);
}
