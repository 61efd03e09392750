// The program's own texts whose every byte is part of its output: users' scripts and the tests
// compare them byte for byte, misspellings ("denomintor", "Discountinuing") and blanks included.
// Change none of them.
#pragma once

namespace vantrel::messages {

// Console, standard output.
inline constexpr const char* kNoInputName =
    "\nInput filename not specified... taking default name of ";
inline constexpr const char* kDefaultInput = "Vantrel.in";
inline constexpr const char* kOpenFailure = "Unable to Open File ";
inline constexpr const char* kWriteFailure = "Unable to Write File ";
inline constexpr const char* kForInput = " for Input.\n";
inline constexpr const char* kForReport = " for Output.\n";
inline constexpr const char* kForData = " for Data Output.\n";
inline constexpr const char* kForSurface = " for Free Surface Data Output.\n";
inline constexpr const char* kForTrace = " for Trace Output.\n";
// With --tables: the results table (NAME.csv), the free-surface table and the run record.
inline constexpr const char* kForResultsTable = " for Results Table Output.\n";
inline constexpr const char* kForSurfacesTable = " for Free Surface Table Output.\n";
inline constexpr const char* kForRunRecord = " for Run Record Output.\n";
// With --find: the find table (NAME.find.csv) and the samples table (NAME.samples.csv).
inline constexpr const char* kForFindTable = " for Find Table Output.\n";
inline constexpr const char* kForSamplesTable = " for Samples Table Output.\n";
inline constexpr const char* kForErrorsTable = " for Errors Table Output.\n";
inline constexpr const char* kSetBanner = "For Input Set No. ";
inline constexpr const char* kSetBannerEnd = " ...";
inline constexpr const char* kSaved = " saved\n";
inline constexpr const char* kClosing = "\nNo More Input Sets.\n\a\a";
// A rejected input set: kIncorrect, the label of the value, kIgnoringSet and a line feed.
inline constexpr const char* kIncorrect = "Incorrect ";
inline constexpr const char* kIgnoringSet = " Value. Ignoring this set";

// Headers of the data and trace files, and the trace file's banner of a set.
inline constexpr const char* kDataHeader =
    "Set_No.   L_h  B_h   L1_h   b_h   h1_h   qc_kh   qci_kh   hf_h   qd_kh\n";
inline constexpr const char* kTraceHeader =
    "\ni   tc   tf  tg  ti  qc_kh   qci_kh  hf_h  qd_kh  I3   I4   I9  I10\n";
inline constexpr const char* kTraceBanner = "\n**********\nTracing on for input set no. ";

// Standard error: the solver's warnings and errors, and the fatal numeric error.
inline constexpr const char* kSmallDenominator =
    "\t\t\nWARNING: Value of denomintor in function Integrate is very less.\n"
    "This may introduce unexpected error in the results...\n";
inline constexpr const char* kDenominatorBelowLimit =
    "\t\t\nERROR: Value of denominator in function Integrate is now below 1.0e-100...\n"
    "Can't continue further.\n";
inline constexpr const char* kIterationsError = "\t\t\nError: ";
inline constexpr const char* kIterationsLimit =
    " Iterations in function Iterations already performed\nDiscountinuing this set...\n";
inline constexpr const char* kPassLimitError = "\t\t\nERROR: ";
inline constexpr const char* kPassLimit =
    " Main Iterations are already done...\nDiscountinuing this set...\n";
inline constexpr const char* kFatalNumeric = "\nNumerical Recipes run-time error...\n";
inline constexpr const char* kInvalidRfArguments = "invalid arguments in rf";
inline constexpr const char* kFatalNumericEnd = "...\nnow exiting to system...\n";

}  // namespace vantrel::messages
