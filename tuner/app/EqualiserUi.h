#pragma once
// The load/save menu's equaliser entries for the current channel: export
// its bands as filter text, import a filter text, and the automatic
// equalisation from a measurement (a flat target unless the user chooses a
// target file, boost at most the default limit). An import or a fit is one
// action of the edit service on the channel and its link group.

#include <QObject>
#include <QString>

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
  QString ChannelName() const;  // "CH3" for the current channel
  // A file dialog's title naming the current channel.
  QString ForChannel(const char* zh, const char* en) const;

  CDSP550View& view_;
};

}  // namespace app
