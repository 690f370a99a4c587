#pragma once
// Time alignment: the distance from each used speaker position to the
// listening seat (in centimetres, or inches when the delays are shown in
// inches) and the air temperature; OK sets every channel's delay so that
// all speakers arrive with the farthest, as one undo step.

#include <QDialog>

#include <vector>

#include "tuner/link/LinkLock.h"
#include "tuner/model/TimeAlignment.h"

class CKTV_Data;
class QDoubleSpinBox;
class QLabel;

namespace app {

class MainForm;

class TimeAlignDlg : public QDialog {
  Q_OBJECT
 public:
  struct Row {
    int channel;   // 0..9
    QString name;  // the speaker type's name
  };
  TimeAlignDlg(QWidget* parent, std::vector<Row> rows, bool inches);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  QDoubleSpinBox* Distance(int row) const { return distance_[row]; }
  QDoubleSpinBox* Temperature() const { return temperature_; }
  // The delay each row would get, as shown.
  QString DelayText(int row) const;

  std::vector<delay::SpeakerDistance> Distances() const;
  double Celsius() const;

 private:
  void ShowDelays();

  std::vector<Row> rows_;
  bool inches_;
  std::vector<QDoubleSpinBox*> distance_;
  std::vector<QLabel*> delay_;
  QDoubleSpinBox* temperature_;
};

// The speaker positions some channel drives, each with that channel (the
// one its delay edit changes); the caller holds the link lock.
std::vector<TimeAlignDlg::Row> AlignableRows(const CKTV_Data& model);

// Opens the dialog over the form and, on OK, sets the delays through the
// form's edit service (one undo step; the delay stays each channel's own).
void OpenTimeAlignment(MainForm& form, CKTV_Data& model, LinkMutex& lock);

}  // namespace app
