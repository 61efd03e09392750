/*
 * Builds the JSON record of a run from the program's control state and its streams' digests, then
 * writes it in one call. Digests, counts and the end state are read when the text is built, so the
 * run's output must be finished and control.ended set before write_run_record is called; later
 * changes would be missing from the record. A failed write is reported on both console streams and
 * returned as false.
 */
#include "run/run_record.h"

#include <system_error>

#include "files/whole_file.h"
#include "model/messages.h"
#include "streams/json_writer.h"
#include "streams/native_names.h"

namespace vantrel {
namespace {

constexpr int kSchema = 1;  // raised when a key changes meaning or goes; new keys keep it

void write_file(JsonWriter& json, const TextStream& stream, const char* role) {
  const Sha256* digest = stream.digest();
  if (digest == nullptr) return;  // not opened by this run
  json.open_object()
      .member("name", stream.name())
      .member("role", role)
      .member("size", static_cast<long long>(digest->size()))
      .member("sha256", digest->hex())
      .close_object();
}

}  // namespace

// The strings are values in the record, so changing one changes what its readers see. A value
// outside the enumerators gives "running" from the last line.
const char* run_end_name(RunEnd end) {
  switch (end) {
    case RunEnd::running:
      return "running";
    case RunEnd::complete:
      return "complete";
    case RunEnd::write_failure:
      return "write_failure";
    case RunEnd::read_error:
      return "read_error";
    case RunEnd::numeric_error:
      return "numeric_error";
    case RunEnd::open_failure:
      return "open_failure";
    case RunEnd::unsolved:
      return "unsolved";
  }
  return "running";
}

std::string run_record_json(const Program& program, const std::vector<std::string>& args,
                            const SetRange& range, int status, const std::string& version) {
  const RunControl& control = program.control;
  const Streams& streams = program.streams;
  JsonWriter json(2);  // the top object's members and each file on a line of its own
  json.open_object()
      .member("schema", kSchema)
      .member("program", "vantrel")
      .member("version", version);
  json.key("command_line").open_array();
  for (const std::string& arg : args) json.value(arg);
  json.close_array();
  // Without a digest the input is still listed, with size 0 and an empty hash, whereas write_file
  // leaves such an output file out.
  const Sha256* input = streams.input_file.digest();
  json.key("input")
      .open_object()
      .member("name", control.names.input)
      .member("size", static_cast<long long>(input != nullptr ? input->size() : 0))
      .member("sha256", input != nullptr ? input->hex() : std::string())
      .close_object();
  json.key("range").open_object().member("first", range.first).key("last");
  // The key "last" is already written, so each branch must supply exactly one value. A last of 0
  // becomes null: a range from set 5 to the end of the input gives first 5 and last null.
  if (range.last != 0) {
    json.value(range.last);
  } else {
    json.null();
  }
  json.close_object().member("end_of_input", control.end_of_input);
  json.key("sets")
      .open_object()
      .member("accepted", control.counts.accepted)
      .member("rejected", control.counts.rejected)
      .member("solved", control.counts.solved)
      .member("failed", control.counts.failed);
  // A negative count drops the key; a count of 0 is still written.
  if (control.solves >= 0) json.member("solves", control.solves);
  json.close_object();
  json.member("status", status).member("ended", run_end_name(control.ended));
  // The order of entries is fixed by these calls, and streams without a digest add nothing, so the
  // array may be empty.
  json.key("files").open_array();
  write_file(json, streams.report_file, "report");
  write_file(json, streams.data_file, "data");
  write_file(json, streams.surface_file, "surface");
  write_file(json, streams.trace_file, "trace");
  write_file(json, streams.results_table, "table");
  write_file(json, streams.surfaces_table, "surfaces");
  write_file(json, streams.find_table, "find");
  write_file(json, streams.samples_table, "samples");
  write_file(json, streams.errors_table, "errors");
  json.close_array().close_object();
  return json.text() + "\n";
}

bool write_run_record(Program& program, const std::vector<std::string>& args, const SetRange& range,
                      int status, const std::string& version) {
  const std::string& name = program.control.names.record;
  // The result is 0 on success, otherwise an error number that generic_category turns into text
  // for the message on err.
  const int reason = write_whole_file(name, run_record_json(program, args, range, status, version));
  if (reason == 0) return true;
  TextStream& out = program.streams.out;
  out << messages::kWriteFailure << console_text(name) << messages::kForRunRecord;
  out.flush();
  program.streams.err << "vantrel: " << console_text(name) << ": "
                      << std::generic_category().message(reason) << "\n";
  return false;
}

}  // namespace vantrel
