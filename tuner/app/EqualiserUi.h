#pragma once
// The load/save menu's equaliser entries for the current channel: export
// its bands as filter text, import a filter text, and the automatic
// equalisation from a measurement (a flat target unless the user chooses a
// target file, boost at most the default limit). An import or a fit is one
// action of the edit service on the channel and its link group.

#include <QObject>

namespace app {

class CDSP550View;

class EqualiserUi : public QObject {
  Q_OBJECT
 public:
  // Registers its menu entries with the view's form; lives as long as the view.
  explicit EqualiserUi(CDSP550View& view);

  void Export();
  void Import();
  void Fit();

 private:
  CDSP550View& view_;
};

}  // namespace app
