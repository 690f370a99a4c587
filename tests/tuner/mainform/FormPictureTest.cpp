// The form as a person sees it: every control in its own place on the form
// with the output panel at its full size, and the car picture marking the
// speaker positions in use and the current channel's, in both languages.

#include <QImage>
#include <QTemporaryDir>

#include <map>

#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/app/MainFormLayout.h"
#include "tuner/app/OutputDlg.h"
#include "tuner/app/Screenshot.h"
#include "tuner/app/SpeakerPositions.h"

namespace {

using namespace app;

class FormPictureTest : public FormFixture {
 protected:
  // Every visible control of the form and of the output panel, by id, in
  // form coordinates (the frame that holds the panel is not a control of its own).
  std::map<int, QRect> visibleControls() {
    std::map<int, QRect> rects;
    for (QWidget* w : view()->findChildren<QWidget*>()) {
      const int id = platform::controlId(w);
      if (id <= 0 || id == ids::kOutputFrame || !w->isVisible()) continue;
      EXPECT_EQ(rects.count(id), 0u) << "two visible controls with id " << id;
      rects[id] = QRect(w->mapTo(view(), QPoint(0, 0)), w->size());
    }
    return rects;
  }

  void expectNoOverlaps() {
    const QRect form(0, 0, app::layout::kFormWidth, app::layout::kFormHeight);
    const std::map<int, QRect> rects = visibleControls();
    for (auto a = rects.begin(); a != rects.end(); ++a) {
      EXPECT_TRUE(form.contains(a->second)) << a->first << " leaves the form";
      for (auto b = std::next(a); b != rects.end(); ++b) {
        EXPECT_FALSE(a->second.intersects(b->second)) << a->first << " overlaps " << b->first;
      }
    }
  }
};

TEST_F(FormPictureTest, ThePanelHasItsDesignedSizeAndNoControlOverlapsAnother) {
  startConnected();
  QWidget* frame1368 = control(ids::kOutputFrame);
  EXPECT_EQ(frame1368->size(), QSize(1050, 236));
  EXPECT_EQ(view()->OutputPanel()->geometry(), QRect(0, 0, 1050, 236)) << "the panel fills the frame";
  // Every band control and the channel row are on show at once.
  const std::map<int, QRect> shown = visibleControls();
  for (int id : {outids::kFrequency, outids::kQ, outids::kGain, outids::kSlider, outids::kBypass,
                 outids::kNumberLabel}) {
    EXPECT_EQ(shown.count(id + 30), 1u) << id;
  }
  for (int id : {outids::kMode, outids::kReset, outids::kAllBypass, outids::kHighPassType, outids::kHighPassSlope,
                 outids::kHighPassEdit, outids::kLowPassType, outids::kLowPassSlope, outids::kLowPassEdit,
                 outids::kChannelGain, outids::kThreshold, outids::kAttack, outids::kRelease}) {
    EXPECT_EQ(shown.count(id), 1u) << id;
  }
  // Two sets of types that between them show all 16 speaker positions.
  setTypes({{0, 1}, {1, 2}, {2, 3}, {3, 7}, {4, 8}, {5, 9}, {6, 13}, {7, 14}, {8, 16}, {9, 17}});
  expectNoOverlaps();
  setTypes({{0, 19}, {1, 20}, {2, 21}, {3, 22}, {4, 23}, {5, 24}});
  expectNoOverlaps();
}

// One screenshot per language of an edited form: positions in use carry a
// silver marker, the current channel's an amber one, unused ones only the
// faint ring of the picture.
TEST_F(FormPictureTest, TheCarPictureMarksUsedPositionsAndTheCurrentChannel) {
  startConnected();
  frame()->activateWindow();  // the read-back's progress window had the focus
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
  setTypes({{0, 1}, {1, 7}, {2, 2}, {3, 8}, {4, 3}, {5, 9}, {6, 15}, {7, 18}, {8, 21}, {9, 24}});
  type(outids::kGain + 6, "-4.0");
  click(ids::kChannelButton + 4);  // FL woofer
  drainEvents();
  auto centre = [](int type) {
    const SpeakerPosition* p = PositionOfType(type);
    for (const app::layout::SpeakerSpot& s : app::layout::SpeakerSpots()) {
      if (s.buttonId == p->buttonId) return s.centre;
    }
    return QPoint();
  };
  auto isAmber = [](QColor c) { return c.red() > 200 && c.red() - c.blue() > 80; };
  auto isSilver = [](QColor c) { return c.blue() > 140 && std::abs(c.red() - c.blue()) < 40; };
  auto isDark = [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
  QTemporaryDir dir;
  for (bool chinese : {true, false}) {
    if (platform::isChinese() != chinese) view()->ToggleLanguage();
    const QString file = dir.filePath(chinese ? "zh.png" : "en.png");
    ASSERT_TRUE(SaveWindowPng(frame(), file));
    const QImage shot(file);
    ASSERT_EQ(shot.size(), QSize(app::layout::kFormWidth, app::layout::kFormHeight));
    EXPECT_TRUE(isAmber(shot.pixelColor(centre(3)))) << "current: " << shot.pixelColor(centre(3)).name().toStdString();
    for (int used : {1, 7, 2, 8, 9, 15, 18, 21, 24}) {
      const QColor c = shot.pixelColor(centre(used));
      EXPECT_TRUE(isSilver(c)) << "used type " << used << ": " << c.name().toStdString();
    }
    for (int unused : {13, 16, 19, 20, 22, 23}) {
      const QColor c = shot.pixelColor(centre(unused));
      EXPECT_TRUE(isDark(c)) << "unused type " << unused << ": " << c.name().toStdString();
    }
  }
  // Another channel made current moves the amber mark.
  click(ids::kChannelButton + 9);
  drainEvents();
  const QImage again = view()->grab().toImage();
  EXPECT_TRUE(isAmber(again.pixelColor(centre(24))));
  EXPECT_TRUE(isSilver(again.pixelColor(centre(3))));
}

}  // namespace
