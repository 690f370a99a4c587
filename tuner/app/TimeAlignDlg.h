#pragma once
// Time alignment: the distance from each used speaker position to the
// listening seat (in centimetres, or inches when the delays are shown in
// inches) and the air temperature; OK sets the delays of the speakers given
// a distance so that they arrive with the farthest of them, as one undo
// step. A row left blank keeps its channel's delay. The distances are
// remembered per processor and shown again when the dialog opens.

#include <QDialog>

#include <map>
#include <vector>

#include "tuner/link/LinkLock.h"
#include "tuner/model/TimeAlignment.h"

class CKTV_Data;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace app {

class MainForm;

// What the dialog remembers: centimetres by channel (0..9), and the temperature.
struct AlignmentInputs {
  std::map<int, double> centimetres;
  double celsius = delay::kAlignDefaultCelsius;
};

// The inputs last confirmed for a processor (ProcessorName of the view), and
// storing them, in the user's settings store.
AlignmentInputs RememberedAlignment(const QString& processor);
void RememberAlignment(const QString& processor, const AlignmentInputs& inputs);

class TimeAlignDlg : public QDialog {
  Q_OBJECT
 public:
  struct Row {
    int channel;   // 0..9
    QString name;  // the speaker type's name
  };
  TimeAlignDlg(QWidget* parent, std::vector<Row> rows, bool inches, const AlignmentInputs& shown = {});

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ChannelOfRow(int row) const { return rows_[row].channel; }
  // A row's distance in the dialog's unit; blank leaves the channel alone.
  QLineEdit* Distance(int row) const { return distance_[row]; }
  QDoubleSpinBox* Temperature() const { return temperature_; }
  // The delay each row would get, as the processor will hold it; empty for
  // a blank row.
  QString DelayText(int row) const;

  // The rows with a distance, in centimetres.
  std::vector<delay::SpeakerDistance> Distances() const;
  double Celsius() const;
  AlignmentInputs Inputs() const;

 private:
  void ShowDelays();

  std::vector<Row> rows_;
  bool inches_;
  std::vector<QLineEdit*> distance_;
  std::vector<QLabel*> delay_;
  QDoubleSpinBox* temperature_;
};

// The speaker positions some channel drives, each with that channel (the
// one its delay edit changes); the caller holds the link lock.
std::vector<TimeAlignDlg::Row> AlignableRows(const CKTV_Data& model);

// Opens the dialog over the form with what was last typed for processor
// and, on OK, sets the delays through the form's edit service (one undo
// step; the delay stays each channel's own) and remembers the distances.
void OpenTimeAlignment(MainForm& form, CKTV_Data& model, LinkMutex& lock, const QString& processor);

}  // namespace app
