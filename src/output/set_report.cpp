/*
 * Writes one set to two files: a labelled block for people to the report and a single line of
 * columns to the data file. The case of point F, worked out once from tf and tg, chooses which
 * lines the block shows. Both texts mark a set whose set_error is 1, and its values are written
 * all the same.
 */
#include "output/set_report.h"

#include <string_view>

namespace vantrel {

void write_set_report(long long set_number, const Settings& s, const SetInputs& in,
                      const SetResult& c, TextStream& out, TextStream& data) {
  const PointF f = point_f(c.tf, c.tg);
  out << "\n\n*****"
      << "\nInput set no. " << set_number;
  if (c.set_error == 1) out << "\nThere was error in this set...";
  out << "\nL/h = " << in.L_h << "\nB/h = " << in.B_h << "\nL1/L = " << in.L1_L
      << "\nL1/h = " << in.L1_h << "\nb/h = " << in.b_h << "\nh1/h = " << in.h1_h
      << "\nAccuracy = " << s.accuracy << "\nPoints = " << s.points
      << "\nSeepage Accuracy = " << s.seepage_accuracy
      << "\nMain Iterations = " << c.main_iterations
      << "\nMax. Main Iterations = " << s.max_main_iterations
      << "\nTrace is = " << (s.trace != 0 ? "on" : "off") << "\ntc = " << c.tc << "\ntg = " << c.tg
      << "\nti = " << c.ti << "\ntf = " << c.tf;
  if (f == PointF::CE) {
    out << "\nPoint F lies between C & E.";
  } else if (f == PointF::GI) {
    out << "\nPoint F lies between G & I.";
  }
  out << "\nI1 = " << c.I1 << "\nI2 = " << c.I2 << "\nI3 = " << c.I3 << "\nI4 = " << c.I4
      << "\nI5 = " << c.I5 << "\nI6 = " << c.I6 << "\nI7 = " << c.I7 << "\nI8 = " << c.I8
      << "\nI9 = " << c.I9 << "\nI10 = " << c.I10 << "\nqc/kh = " << c.qc_kh;
  // The block gives hf/h only for F on C-E and qci/kh otherwise; the data line carries both in
  // every case, so its columns stay fixed.
  if (f == PointF::CE) {
    out << "\nhf/h = " << c.hf_h;
  } else {
    out << "\nqci/kh = " << c.qci_kh;
  }
  out << "\nqd/kh = " << c.qd_kh;
  out.line_feed();

  const std::string_view sep = column_separator;
  data << set_number << sep << in.L_h << sep << in.B_h << sep << in.L1_h << sep << in.b_h << sep
       << in.h1_h << sep << c.qc_kh << sep << c.qci_kh << sep << c.hf_h << sep << c.qd_kh;
  if (c.set_error == 1) data << "  Error...";
  data.line_feed();
}

}  // namespace vantrel
