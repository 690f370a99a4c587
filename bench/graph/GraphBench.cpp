// The response graph: one repaint with the current channel only and with all
// ten curves switched on, one drag step of a band (model edit, response
// recomputed, repaint requested), and one drag step with the acoustic sum of
// three channels drawn (edit, sum recomputed, the whole graph painted), in
// level and in phase. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/graph/graph_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "tuner/app/CFStatic.h"
#include "tuner/filters/FilterResponse.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"

namespace {

struct GraphRig {
  CKTV_Data model;
  LinkMutex lock;
  QWidget owner;
  graph::CFStatic* g = new graph::CFStatic(&owner, 1000);

  GraphRig() {
    owner.resize(900, 320);
    g->setGeometry(10, 10, 830, 266);
    g->Bind(&model, &lock);
    g->SetChannel(0);
    for (int ch = 0; ch < 10; ++ch) {
      for (int b = 0; b < 31; b += 5) model.Out(ch).Band(b).SetGainCode(200 + 10 * (ch % 7 + 1), EditsAreMarked());
    }
    QResizeEvent resize(g->size(), QSize());
    QApplication::sendEvent(g, &resize);
  }
};

void BM_GraphRepaint(benchmark::State& state) {
  GraphRig rig;
  for (int ch = 0; ch < 10; ++ch) rig.g->SetCurveVisible(ch, ch < state.range(0));
  QImage target(rig.g->size(), QImage::Format_RGB32);
  for (auto _ : state) rig.g->render(&target);
}
BENCHMARK(BM_GraphRepaint)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Band 17's marker dragged up and down, a step per iteration; with a target,
// the graph is drawn into it after each step.
void DragBandSteps(GraphRig& rig, benchmark::State& state, QImage* target = nullptr) {
  const QPoint start = rig.g->MarkerOf(17).center();
  QMouseEvent press(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(rig.g, &press);
  int dy = 0;
  for (auto _ : state) {
    dy = (dy + 7) % 200;
    QMouseEvent move(QEvent::MouseMove, QPoint(start.x(), 15 + dy), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.g, &move);
    if (target) rig.g->render(target);
  }
}

void BM_GraphBandDragStep(benchmark::State& state) {
  GraphRig rig;
  DragBandSteps(rig, state);
}
BENCHMARK(BM_GraphBandDragStep)->Unit(benchmark::kMicrosecond);

// A three-way front: tweeter, midrange and woofer crossed over, the shown
// midrange's band dragged while the sum of all three is drawn.
void BM_GraphSumDragStep(benchmark::State& state) {
  GraphRig rig;
  const struct {
    int ch, highPass, lowPass;
  } ways[] = {{0, 3000, 20000}, {2, 300, 3000}, {4, 20, 300}};
  for (const auto& w : ways) {
    for (CFilter* f : {&rig.model.Out(w.ch).HighPass(), &rig.model.Out(w.ch).LowPass()}) {
      f->SetCrossoverType(filters::kLinkwitzRiley, false);
      f->SetSlope(3, false);
    }
    rig.model.Out(w.ch).HighPass().SetFrequency(w.highPass, false);
    rig.model.Out(w.ch).LowPass().SetFrequency(w.lowPass, false);
    rig.g->SetSumMember(w.ch, true);
  }
  rig.model.Out(2).SetDelay(12, false);
  rig.g->SetChannel(2);
  rig.g->SetShowPhase(state.range(0) != 0);
  QImage target(rig.g->size(), QImage::Format_RGB32);
  DragBandSteps(rig, state, &target);
}
BENCHMARK(BM_GraphSumDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
