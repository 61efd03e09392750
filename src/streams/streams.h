// The program's file and console streams, owned together so that every exit closes them.
#pragma once

#include <cstdio>

#include "streams/input_file.h"
#include "streams/text_stream.h"

namespace vantrel {

/// Declared in construction order; destruction in reverse closes whatever is still open, also
/// after a run that ended early (main keeps its Streams in static storage).
struct Streams {
  TextStream report_file;
  TextStream data_file;
  TextStream trace_file;
  TextStream surface_file;
  TextStream results_table;   // with --tables: a row per set (NAME.csv)
  TextStream surfaces_table;  // with --tables: the free-surface rows in long form
  TextStream find_table;      // with --find: the roots of every set (NAME.find.csv)
  TextStream samples_table;   // with --find: the samples the searches solved
  TextStream errors_table;    // with --error-estimate: each set's errors (NAME.errors.csv)
  InputFile input_file;
  TextStream out;  // standard output: progress, rejections, open failures
  TextStream err;  // standard error: solver warnings and errors

  /// Binds out and err to the process's console; err is unit-buffered and flushes out first.
  void use_console() {
    out.attach(stdout);
    err.attach(stderr);
    err.set_unit_buffered(true);
    err.tie(&out);
  }
  /// Keeps console text in memory, for tests.
  void capture_console() {
    out.capture();
    err.capture();
  }
};

}  // namespace vantrel
