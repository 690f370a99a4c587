#include "tuner/app/EqualiserUi.h"

#include <string>
#include <vector>

#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/MainForm.h"
#include "tuner/equaliser/EqActions.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"

namespace app {

namespace {
const char* const kTextFilter = "*.txt";
const char* const kResponseFilter = "*.txt;*.frd;*.csv";  // what measurement programs export

// A heading in the language of the moment over the core's report lines.
void Tell(QWidget* parent, const char* zh, const char* en, const std::vector<std::string>& lines) {
  QString text = platform::text2(zh, en);
  for (const std::string& line : lines) text += "\n" + QString::fromStdString(line);
  platform::messageBoxText(parent, text);
}

std::optional<std::string> ReadChosen(QWidget* parent, const QString& path) {
  std::optional<std::string> text = eq::ReadTextFile(path.toStdString());
  if (!text) Tell(parent, "无法读取文件", "Cannot read the file", {path.toStdString()});
  return text;
}

// A frequency-response file as points; nothing (the user told why) when it is not one.
std::optional<std::vector<eq::ResponsePoint>> ReadResponse(QWidget* parent, const QString& path) {
  const std::optional<std::string> text = ReadChosen(parent, path);
  if (!text) return std::nullopt;
  eq::ResponseText parsed = eq::ParseResponseText(*text);
  if (!parsed.Ok()) {
    Tell(parent, "不是频响文件", "Not a frequency response", {path.toStdString() + ": " + parsed.error});
    return std::nullopt;
  }
  return std::move(parsed.points);
}
}  // namespace

EqualiserUi::EqualiserUi(CDSP550View& view) : QObject(&view), view_(view) {
  MainForm& form = *view.Form();
  form.SetAction(kMenuEqExport, [this] { Export(); });
  form.SetAction(kMenuEqImport, [this] { Import(); });
  form.SetAction(kMenuEqFit, [this] { Fit(); });
}

QString EqualiserUi::ChannelName() const { return QString("CH%1").arg(view_.Form()->CurrentChannel() + 1); }

QString EqualiserUi::ForChannel(const char* zh, const char* en) const {
  return platform::text2(zh, en) + " " + ChannelName();
}

void EqualiserUi::Export() {
  MainForm& form = *view_.Form();
  const QString path = platform::saveFileName(&view_, kTextFilter, QString(), ForChannel("导出均衡", "Export EQ"),
                                              ChannelName() + "-EQ.txt");
  if (path.isEmpty()) return;
  std::string text;
  {
    LinkGuard hold(view_.Command().Lock());
    text = eq::FormatFilterText(eq::ReadEqualiser(view_.Document().Model().Out(form.CurrentChannel())));
  }
  if (!eq::WriteTextFile(path.toStdString(), text)) Tell(&view_, "无法写入文件", "Cannot write the file", {path.toStdString()});
}

void EqualiserUi::Import() {
  const QString path = platform::openFileName(&view_, kTextFilter, QString(), ForChannel("导入均衡", "Import EQ"));
  if (path.isEmpty()) return;
  const std::optional<std::string> text = ReadChosen(&view_, path);
  if (!text) return;
  const eq::ImportPlan plan = eq::PlanImport(*text);
  if (plan.mapped.refused) {
    Tell(&view_, "未导入", "Nothing imported", eq::ImportSummary(plan));
    return;
  }
  MainForm& form = *view_.Form();
  edits::ChannelEdits e = form.Edits();
  eq::ChannelContext channel;
  {
    LinkGuard hold(view_.Command().Lock());
    channel = eq::ReadChannelContext(view_.Document().Model().Out(form.CurrentChannel()));
    e.SetEqualiser(form.CurrentChannel(), plan.mapped.bands);
  }
  form.ShowEdit(e.Report());
  Tell(&view_, "均衡已导入", "Equaliser imported", eq::ImportSummary(plan, channel));
}

void EqualiserUi::Fit() {
  const QString measurementPath =
      platform::openFileName(&view_, kResponseFilter, QString(), ForChannel("打开测量文件", "Open Measurement"));
  if (measurementPath.isEmpty()) return;
  const std::optional<std::vector<eq::ResponsePoint>> measured = ReadResponse(&view_, measurementPath);
  if (!measured) return;
  eq::TargetShape target;
  const bool ownTarget = platform::messageBox(&view_, "使用目标曲线文件吗？（否：平直目标）",
                                              "Use a target curve file? (No: a flat target)",
                                              platform::MessageButtons::YesNo) == platform::IDYES;
  const QString targetPath =
      ownTarget ? platform::openFileName(&view_, kResponseFilter, QString(),
                                         platform::text2("打开目标曲线", "Open Target Curve"))
                : QString();
  if (!targetPath.isEmpty()) {
    const std::optional<std::vector<eq::ResponsePoint>> chosen = ReadResponse(&view_, targetPath);
    if (!chosen) return;
    target.file = *chosen;
  }
  MainForm& form = *view_.Form();
  const int ch = form.CurrentChannel();
  eq::FitOptions options;
  eq::ChannelContext channel;
  {
    LinkGuard hold(view_.Command().Lock());
    channel = eq::ReadChannelContext(view_.Document().Model().Out(ch));
  }
  eq::SetPassBand(options, channel);
  const eq::EqFit fit = eq::FitEqualiser(*measured, target, options);
  if (!fit.Ok()) {
    Tell(&view_, "无法自动均衡", "No automatic equalisation", eq::FitSummary(fit, target));
    return;
  }
  edits::ChannelEdits e = form.Edits();
  {
    LinkGuard hold(view_.Command().Lock());
    e.SetEqualiser(ch, fit.bands);
  }
  form.ShowEdit(e.Report());
  Tell(&view_, "自动均衡完成", "Automatic equalisation done", eq::FitSummary(fit, target, channel));
}

}  // namespace app
