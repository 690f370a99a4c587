#include "tuner/app/SpeakerTypeMenu.h"

#include <initializer_list>

#include "tuner/platform/Language.h"
#include "tuner/platform/MenuLook.h"

namespace app {
namespace {

struct Entry {
  const char* zh;
  const char* en;
  int type;
};

struct Side {
  const char* zh;
  const char* en;
  std::initializer_list<Entry> entries;
};

struct Group {
  const char* zh;
  const char* en;
  std::initializer_list<Side> sides;  // a side without a name puts its entries straight into the group
};

const Group kGroups[] = {
    {"前置", "Front",
     {{"前左", "Left",
       {{"高频", "Tweeter", 1}, {"中频", "Midrange", 2}, {"低频", "Woofer", 3}, {"中高频", "Midrange Tweeter", 4},
        {"中低频", "Midrange Woofer", 5}, {"全频", "Full", 6}}},
      {"前右", "Right",
       {{"高频", "Tweeter", 7}, {"中频", "Midrange", 8}, {"低频", "Woofer", 9}, {"中高频", "Midrange Tweeter", 10},
        {"中低频", "Midrange Woofer", 11}, {"全频", "Full", 12}}}}},
    {"后置", "Rear",
     {{"后左", "Left", {{"高频", "Tweeter", 13}, {"低频", "Woofer", 14}, {"全频", "Full", 15}}},
      {"后右", "Right", {{"高频", "Tweeter", 16}, {"低频", "Woofer", 17}, {"全频", "Full", 18}}}}},
    {"中置", "Center", {{nullptr, nullptr, {{"高频", "Tweeter", 19}, {"低频", "Woofer", 20}, {"全频", "Full", 21}}}}},
    {"超低", "Subwoofer",
     {{nullptr, nullptr,
       {{"左超低", "L-Subwoofer", 22}, {"右超低", "R-Subwoofer", 23}, {"超低", "Subwoofer", 24}}}}},
};

int MenuBase() {
  return platform::isChinese() ? speaker_types::kMenuBaseChinese : speaker_types::kMenuBaseEnglish;
}

void AddEntry(QMenu* menu, const Entry& e, const std::array<speaker_types::MenuItem, speaker_types::kTypeCount>& state) {
  QAction* a = menu->addAction(platform::text2(e.zh, e.en));
  a->setData(MenuBase() + e.type);
  a->setCheckable(state[e.type].checked);
  a->setChecked(state[e.type].checked);
  a->setEnabled(!state[e.type].greyed);
}

}  // namespace

QMenu* BuildSpeakerTypeMenu(QWidget* parent, const speaker_types::TypeTable& types, int current) {
  const auto state = speaker_types::MenuState(types, current);
  auto* menu = new QMenu(parent);
  platform::look::applyMenuLook(menu);
  AddEntry(menu, {"空", "Empty", 0}, state);
  for (const Group& g : kGroups) {
    QMenu* group = menu->addMenu(platform::text2(g.zh, g.en));
    for (const Side& s : g.sides) {
      QMenu* side = s.zh ? group->addMenu(platform::text2(s.zh, s.en)) : group;
      for (const Entry& e : s.entries) AddEntry(side, e, state);
    }
  }
  return menu;
}

int TypeOfMenuCommand(int commandId) {
  const int type = commandId - MenuBase();
  return type >= 0 && type < speaker_types::kTypeCount ? type : -1;
}

QAction* FindTypeAction(QMenu* menu, int type) {
  for (QAction* a : menu->actions()) {
    if (QMenu* sub = a->menu()) {
      if (QAction* found = FindTypeAction(sub, type)) return found;
    } else if (a->data().isValid() && TypeOfMenuCommand(a->data().toInt()) == type) {
      return a;
    }
  }
  return nullptr;
}

}  // namespace app
