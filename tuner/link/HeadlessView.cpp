/*
 * Maps each link notification to the Connection handler that reacts to it, and to an outcome for
 * the caller to act on; unknown numbers give kNone.
 */
#include "tuner/link/HeadlessView.h"

#include "tuner/model/CKTV_Data.h"

LinkOutcome HandleLinkEvent(Connection& link, const LinkEvent& e) {
  CKTVCommand& engine = link.Engine();
  switch (e.msg) {
    case WM_LINK_IDENTITY:
      return link.OnIdentity() ? LinkOutcome::kNone : LinkOutcome::kWrongDevice;
    case WM_LINK_LIVE_OUTPUTS:
      link.OnLiveOutputs(static_cast<int>(e.wParam));
      return LinkOutcome::kReadBackDone;
    case WM_LINK_BATCH_DONE:
      link.OnBatchDone();
      return LinkOutcome::kNone;
    case WM_LINK_FAILURE:
      return link.OnFailure() ? LinkOutcome::kLinkLost : LinkOutcome::kNone;
    case WM_LINK_UPDATE_DONE:
      link.OnUpdateDone();
      return LinkOutcome::kUpdateDone;
    case WM_LINK_OLD_FIRMWARE:
      link.OnOldFirmware();
      return LinkOutcome::kOldFirmware;
    // The status messages change the model directly, so the link lock is taken here; the
    // Connection handlers take it themselves.
    case WM_LINK_STATUS_A: {
      LinkGuard hold(engine.Lock());
      engine.Model().SetMasterVolume(static_cast<int>(e.wParam));
      return LinkOutcome::kNone;
    }
    case WM_LINK_STATUS_B: {
      LinkGuard hold(engine.Lock());
      engine.Model().SetMasterSound(static_cast<int>(e.wParam));
      return LinkOutcome::kNone;
    }
    case WM_LINK_STATUS_C: {
      LinkGuard hold(engine.Lock());
      // The source is kept both as the engine's reported source and in the model.
      engine.SetReportedSource(static_cast<int>(e.wParam));
      engine.Model().SetSource(static_cast<int>(e.wParam));
      return LinkOutcome::kNone;
    }
    default:
      return LinkOutcome::kNone;
  }
}
