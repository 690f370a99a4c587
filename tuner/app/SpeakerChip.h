#pragma once
// The chip under a speaker position's delay edit on the car picture: a dark
// box that names the speaker at its left and holds the edit at its right,
// outlined in the accent colour for the current channel's position.

#include <QString>
#include <QWidget>

namespace app {

class SpeakerChip : public QWidget {
 public:
  SpeakerChip(QWidget* parent, int labelWidth);

  void setName(const QString& name);
  QString name() const { return name_; }
  void setCurrent(bool current);
  bool isCurrent() const { return current_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int labelWidth_;
  QString name_;
  bool current_ = false;
};

}  // namespace app
