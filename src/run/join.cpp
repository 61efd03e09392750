/*
 * Joins the parts of a split in stages, each of which must succeed before the next begins. Every
 * label is first read into a Part, then the records are checked against each other, and only after
 * that are bytes copied. A failed check throws Refused through refuse(); join_parts catches it,
 * removes its temporary files, prints the message and returns 1. Each part's bytes are hashed
 * while they are copied, once against that part's record and once for the joined file, so no file
 * is read twice. The joined files get their final names only when all are complete, and the joined
 * record is written last.
 */
#include "run/join.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "files/file_names.h"
#include "files/whole_file.h"
#include "streams/json_reader.h"
#include "streams/json_writer.h"
#include "streams/native_names.h"
#include "streams/sha256.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Both the schema that read_part insists on and the one joined_record writes, so raising it makes
// records with the old number refused.
constexpr int kSchema = 1;
constexpr std::size_t kChunk = 1 << 16;

/// The roles of a run's files, in the order the record lists them; the trace is the one that a
/// part may lack.
constexpr std::array<const char*, 6> kRoles = {"report", "data",  "surface",
                                               "trace",  "table", "surfaces"};
// An index into kRoles, so it has to move with the order of that list.
constexpr std::size_t kTraceRole = 3;

/// Why the join stops: the message, which nothing is written after.
struct Refused {
  std::string message;
};

struct PartFile {
  std::string name;  // the last component of the record's name: where the part has it
  // Negative means that the part has no file of this role. An empty file has size 0 and still
  // counts as present.
  long long size = -1;
  std::string sha256;
};

struct Part {
  std::string label;      // as given on the command line
  std::string directory;  // where its files are
  std::string record;     // its record's path
  JsonValue json;
  std::array<PartFile, kRoles.size()> files;  // size -1: none of the role
};

// Where a name's directory ends: on POSIX systems a backslash is a character of the name.
#ifdef _WIN32
constexpr const char* kSlashes = "/\\";
#else
constexpr const char* kSlashes = "/";
#endif

// Returns the name unchanged when it has no slash: "out/a.fs" and "a.fs" both give "a.fs".
std::string last_component(const std::string& name) {
  const std::size_t slash = name.find_last_of(kSlashes);
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// An empty directory or "." gives the bare name, and a directory that already ends in "/" gets no
// second one, as with the "p1/" that read_part cuts from "p1/x.run.json".
std::string in_directory(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Never returns, so the code after a call can rely on the tested condition without an else branch.
[[noreturn]] void refuse(const std::string& who, const std::string& why) {
  throw Refused{"vantrel: " + who + ": " + why};
}

std::string read_text(const std::string& path, const std::string& who) {
  // The deleter closes the file on every way out, a throw from refuse included. It is not called
  // for a null pointer.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_file(path, "rb"), std::fclose);
  if (!file)
    refuse(who, "its run record cannot be read (" + std::generic_category().message(errno) + ")");
  std::string text;
  char buffer[4096];
  // fread returns 0 both at the end of the file and on an error; the ferror test after the loop
  // tells the two apart.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
    text.append(buffer, got);
  }
  if (std::ferror(file.get())) refuse(who, "its run record cannot be read");
  return text;
}

// Gives a reference into the parsed record, valid as long as the Part that holds it. A missing key
// and a value of the wrong type are refused alike.
const JsonValue& member(const JsonValue& object, const char* key, JsonValue::Type type,
                        const std::string& who) {
  const JsonValue* value = object.find(key);
  if (value == nullptr || value->type != type) {
    refuse(who, std::string("its run record has no valid \"") + key + "\"");
  }
  return *value;
}

const std::string& text_of(const JsonValue& object, const char* key, const std::string& who) {
  return member(object, key, JsonValue::Type::string, who).text;
}

long long whole_of(const JsonValue& object, const char* key, const std::string& who) {
  long long value = 0;
  // A number that whole() turns down gets the same message as a missing member.
  if (!member(object, key, JsonValue::Type::number, who).whole(value)) {
    refuse(who, std::string("its run record has no valid \"") + key + "\"");
  }
  return value;
}

/// Finds and reads the record of the part `label`.
Part read_part(const std::string& label) {
  Part part;
  part.label = label;
  std::error_code code;
  const fs::path path = native_path(label);
  // The overloads that take `code` return false on an error instead of throwing, so a label that
  // cannot be examined ends in the last refusal of this chain.
  if (fs::is_directory(path, code)) {
    part.directory = label;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, code)) {
      const std::string name = entry.path().filename().u8string();
      const std::string ending = ".run.json";
      // The length is tested first because the subtraction would wrap around for a name shorter
      // than the ending, and compare would then throw.
      if (name.size() >= ending.size() &&
          name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
          entry.is_regular_file(code)) {
        // A directory is listed in no set order, so taking the first record found could pick a
        // different one each time. A second one stops the join instead.
        if (!part.record.empty()) {
          refuse(label,
                 "more than one run record (" + last_component(part.record) + ", " + name + ")");
        }
        part.record = in_directory(label, name);
      }
    }
    if (part.record.empty()) {
      refuse(label, "no run record: the part has not finished, or ran without --tables");
    }
  } else if (fs::is_regular_file(path, code)) {
    part.record = label;
    const std::size_t slash = label.find_last_of(kSlashes);
    // The slash is kept so that "/x.run.json" gives "/" and not an empty string, which
    // in_directory would take for the current directory.
    part.directory = slash == std::string::npos ? "." : label.substr(0, slash + 1);
  } else {
    refuse(label, "no such part (neither a directory nor a run record)");
  }
  std::string error;
  if (!parse_json(read_text(part.record, label), part.json, error)) {
    refuse(label, "its run record cannot be read (" + error + ")");
  }
  // The key is looked up before text_of is called, so that JSON of some other program is reported
  // as foreign and not as a damaged record.
  if (part.json.type != JsonValue::Type::object || part.json.find("program") == nullptr ||
      text_of(part.json, "program", label) != "vantrel") {
    refuse(label, "its run record is not one of vantrel");
  }
  // Tested before any other member is used, since their meaning depends on the schema.
  if (whole_of(part.json, "schema", label) != kSchema) {
    refuse(label, "its run record is of another schema");
  }
  for (const JsonValue& file : member(part.json, "files", JsonValue::Type::array, label).items) {
    const std::string& role = text_of(file, "role", label);
    std::size_t r = 0;
    while (r < kRoles.size() && role != kRoles[r]) ++r;
    // An unknown role stops the join rather than being passed over, because its file would
    // otherwise be silently absent from the result.
    if (r == kRoles.size()) refuse(label, "its run record names an unknown role " + role);
    // Any directory in the recorded name is dropped: the file is looked for beside the record, so
    // a part can be moved as a whole after its run.
    part.files[r] = {last_component(text_of(file, "name", label)), whole_of(file, "size", label),
                     text_of(file, "sha256", label)};
  }
  // Once this loop has passed, only the trace can have a negative size, so the later size tests
  // matter for that role alone.
  for (std::size_t r = 0; r < kRoles.size(); ++r) {
    if (r != kTraceRole && part.files[r].size < 0) {
      refuse(label, std::string("its run record lists no ") + kRoles[r] + " file");
    }
  }
  return part;
}

/// Checks the parts against each other, in order; returns how many are joined: up to the one
/// that ends the run.
std::size_t check_parts(const std::vector<Part>& parts) {
  // Needs at least one part; parse_options refuses --join without names.
  const Part& first = parts.front();
  const JsonValue& input = member(first.json, "input", JsonValue::Type::object, first.label);
  // The set at which the next part has to begin. After a part with the range 1 to 100 it is 101.
  long long next = 1;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const Part& part = parts[k];
    const std::string& who = part.label;
    const std::string& ended = text_of(part.json, "ended", who);
    const bool numeric_error = ended == "numeric_error";
    // A numeric error is accepted beside a normal end because the whole run would have stopped at
    // the same place. Any other ending means that sets of the range may lack results.
    if (ended != "complete" && !numeric_error) {
      refuse(who, "unfinished: the part ended with " + ended + " (status " +
                      std::to_string(whole_of(part.json, "status", who)) + "); run it again");
    }
    if (text_of(part.json, "version", who) != text_of(first.json, "version", first.label)) {
      refuse(who, "written by vantrel " + text_of(part.json, "version", who) + ", " + first.label +
                      " by " + text_of(first.json, "version", first.label));
    }
    const JsonValue& read = member(part.json, "input", JsonValue::Type::object, who);
    // The input's name is not compared, so parts that read identical copies under different names
    // still go together.
    if (text_of(read, "sha256", who) != text_of(input, "sha256", first.label) ||
        whole_of(read, "size", who) != whole_of(input, "size", first.label)) {
      refuse(who, "its input differs from " + first.label + "'s (another deck)");
    }
    const JsonValue& range = member(part.json, "range", JsonValue::Type::object, who);
    const long long from = whole_of(range, "first", who);
    // Catches gaps and overlaps alike: after a part ending at set 100, both 102 and 100 are
    // refused. The first part has no predecessor to name, hence the separate wording for k == 0.
    if (from != next) {
      refuse(who, "begins at set " + std::to_string(from) +
                      (k == 0 ? ", not 1"
                              : ", but " + parts[k - 1].label + " ends at set " +
                                    std::to_string(next - 1)) +
                      " (a part missing, or left from another split?)");
    }
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
      const PartFile& file = part.files[r];
      // Compares with every earlier part, not just the previous one, because a trace may be absent
      // in between: if parts 1 and 3 have one and part 2 does not, part 3 is still held against
      // part 1.
      for (std::size_t j = 0; j < k && file.size >= 0; ++j) {
        const PartFile& earlier = parts[j].files[r];
        if (earlier.size >= 0 && earlier.name != file.name) {
          refuse(who, std::string("its ") + kRoles[r] + " file is " + file.name + ", " +
                          parts[j].label + "'s " + earlier.name + " (another split?)");
        }
      }
    }
    const JsonValue* end_of_input = part.json.find("end_of_input");
    if (numeric_error ||
        (end_of_input != nullptr && end_of_input->type == JsonValue::Type::boolean &&
         end_of_input->boolean)) {
      // The whole run ended here; a part after it that ended normally is from another split.
      if (!numeric_error && k + 1 < parts.size()) {
        refuse(parts[k + 1].label,
               "follows " + who + ", which ends the run (left from another split?)");
      }
      // After a numeric error the parts behind it are left out unchecked. With three parts and the
      // error in the second, this returns 2.
      return k + 1;
    }
    // Parts that end the run have returned above, so only a part that another must follow needs a
    // whole number here.
    const JsonValue* last = range.find("last");
    long long to = 0;
    if (last == nullptr || !last->whole(to)) refuse(who, "its run record has no valid \"last\"");
    next = to + 1;
  }
  refuse(parts.back().label, "the run goes on after set " + std::to_string(next - 1) +
                                 ", and no part follows (a part missing, or not finished?)");
}

/// What the join writes: a joined file under its final name, its temporary file meanwhile.
struct Joined {
  std::string name;
  std::size_t role = 0;  // in kRoles
  // Open while the temporary file is being filled. Null before that and again once the handle has
  // gone to rename_into_place, which is how discard knows what is left to clean up.
  std::FILE* file = nullptr;
  // Runs over the bytes of all parts in turn, and so also counts the joined file's size.
  Sha256 digest;
};

/// Appends the part's file of role `r` to `joined`, checking its bytes against the record.
void append_part(const Part& part, std::size_t r, Joined& joined) {
  const PartFile& expected = part.files[r];
  const std::string path = in_directory(part.directory, expected.name);
  const std::string who = in_directory(part.label, expected.name);
  std::error_code code;
  const fs::file_status status = fs::status(native_path(path), code);
  if (!fs::exists(status)) refuse(who, "missing, though the part's run record lists it");
  // Tested before the open, since opening a named pipe for reading would wait for a writer.
  if (!fs::is_regular_file(status)) refuse(who, "not a regular file");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_file(path, "rb"), std::fclose);
  if (!file) refuse(who, "cannot be read (" + std::generic_category().message(errno) + ")");
  // This digest covers one part's file and is compared with its record; joined.digest carries on
  // from part to part.
  Sha256 digest;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (std::size_t got; (got = std::fread(buffer.get(), 1, kChunk, file.get())) > 0;) {
    digest.update(buffer.get(), got);
    joined.digest.update(buffer.get(), got);
    if (std::fwrite(buffer.get(), 1, got, joined.file) != got) {
      refuse(joined.name, "cannot be written (" + std::generic_category().message(errno) + ")");
    }
  }
  if (std::ferror(file.get())) refuse(who, "cannot be read");
  // By now the bytes are already in the temporary file; a refusal here relies on discard to remove
  // it. The size goes first because its message says more than a differing hash.
  if (static_cast<long long>(digest.size()) != expected.size) {
    refuse(who, "changed since the run: " + std::to_string(digest.size()) +
                    " bytes, where the part's run record has " + std::to_string(expected.size));
  }
  if (digest.hex() != expected.sha256) {
    refuse(who, "changed since the run: its SHA-256 is not the one of the part's run record");
  }
}

// Takes the version and input from the first part, which check_parts found equal in the others,
// and the end of the range, the status and the ending from the last joined part.
std::string joined_record(const std::vector<Part>& parts, std::size_t count,
                          const std::vector<Joined>& joined, const std::vector<std::string>& args) {
  const Part& last = parts[count - 1];
  JsonWriter json(2);
  json.open_object()
      .member("schema", kSchema)
      .member("program", "vantrel")
      .member("version", text_of(parts.front().json, "version", parts.front().label));
  json.key("command_line").open_array();
  for (const std::string& arg : args) json.value(arg);
  json.close_array();
  // The empty name never reaches a message, because check_parts has already read this member from
  // the same record.
  const JsonValue& input = member(parts.front().json, "input", JsonValue::Type::object, "");
  json.key("input")
      .open_object()
      .member("name", text_of(input, "name", parts.front().label))
      .member("size", whole_of(input, "size", parts.front().label))
      .member("sha256", text_of(input, "sha256", parts.front().label))
      .close_object();
  // The range can start at a fixed 1 because check_parts refuses a first part that begins
  // elsewhere.
  json.key("range").open_object().member("first", 1LL).key("last");
  long long to = 0;
  const JsonValue* range_last =
      member(last.json, "range", JsonValue::Type::object, last.label).find("last");
  // The last part may have no whole number here, having ended the run; the joined range then gets
  // null as its end.
  if (range_last != nullptr && range_last->whole(to)) {
    json.value(to);
  } else {
    json.null();
  }
  const JsonValue* end_of_input = last.json.find("end_of_input");
  json.close_object().member("end_of_input", end_of_input != nullptr && end_of_input->boolean);
  json.key("sets").open_object();
  // The counts add up because the ranges neither overlap nor leave gaps: 90 and 45 accepted sets
  // give 135.
  for (const char* count_name : {"accepted", "rejected", "solved", "failed"}) {
    long long sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
      sum += whole_of(member(parts[k].json, "sets", JsonValue::Type::object, parts[k].label),
                      count_name, parts[k].label);
    }
    json.member(count_name, sum);
  }
  json.close_object()
      .member("status", whole_of(last.json, "status", last.label))
      .member("ended", text_of(last.json, "ended", last.label));
  json.key("files").open_array();
  // Size and hash come from the running digest, so they describe the bytes that were copied.
  for (const Joined& file : joined) {
    json.open_object()
        .member("name", file.name)
        .member("role", kRoles[file.role])
        .member("size", static_cast<long long>(file.digest.size()))
        .member("sha256", file.digest.hex())
        .close_object();
  }
  json.close_array().key("parts").open_array();
  for (std::size_t k = 0; k < count; ++k) json.value(parts[k].record);
  json.close_array().close_object();
  return json.text() + "\n";
}

// Closes each file before removing it, because Windows does not delete a file that is still open
// that way. Errors of the removal are ignored, as the join has already failed.
void discard(std::vector<Joined>& joined) {
  for (Joined& file : joined) {
    if (file.file == nullptr) continue;
    std::fclose(file.file);
    std::error_code code;
    fs::remove(native_path(temporary_name(file.name)), code);
    file.file = nullptr;
  }
}

}  // namespace

int join_parts(const std::vector<std::string>& labels, Streams& streams,
               const std::vector<std::string>& args, const std::string& version) {
  (void)version;  // the parts' version is the joined run's
  // Declared outside the try block so that the handler can still reach the open temporary files.
  std::vector<Joined> joined;
  try {
    std::vector<Part> parts;
    // Every record is read before any is compared, so even a part that is later left out after a
    // numeric error must have a valid one.
    for (const std::string& label : labels) parts.push_back(read_part(label));
    const std::size_t count = check_parts(parts);
    // From here on `parts` holds just the joined ones, and the loops below can walk all of it.
    parts.resize(count);

    // The joined files take the names the parts give them, here; none may be a part's file.
    const std::string record = last_component(parts.front().record);
    // The first part that has the role gives the name, and check_parts has made the others agree.
    // With no trace in any part, no joined trace is made.
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
      for (const Part& part : parts) {
        if (part.files[r].size < 0) continue;
        joined.emplace_back();
        joined.back().name = part.files[r].name;
        joined.back().role = r;
        break;
      }
    }
    // Runs before anything is removed or created. Without it, a join started inside a part's
    // directory would replace the files it is reading.
    for (const Part& part : parts) {
      if (same_file(record, part.record)) refuse(record, "is the run record of " + part.label);
      for (std::size_t r = 0; r < kRoles.size(); ++r) {
        if (part.files[r].size < 0) continue;
        const std::string path = in_directory(part.directory, part.files[r].name);
        for (const Joined& file : joined) {
          if (same_file(file.name, path)) {
            refuse(file.name, "is a file of " + part.label + "; join in another directory");
          }
        }
      }
    }
    // A record of an earlier join goes first: no joined file is ever taken for a finished one
    // before its record is written.
    std::error_code code;
    const fs::path record_path = native_path(record);
    // fs::remove would also delete an empty directory, so a directory of that name is refused
    // first. symlink_status does not follow links, so a link to a directory is removed as a link.
    if (fs::is_directory(fs::symlink_status(record_path, code))) {
      refuse(record, std::generic_category().message(EISDIR));
    }
    fs::remove(record_path, code);
    // A record that did not exist is no error and leaves `code` clear.
    if (code) refuse(record, code.message());

    for (Joined& file : joined) {
      int reason = 0;
      file.file = create_temporary(file.name, reason);
      if (file.file == nullptr) {
        refuse(file.name, "cannot be written (" + std::generic_category().message(reason) + ")");
      }
      // The parts are in range order here, so appending them in turn gives the order of the whole
      // run.
      for (const Part& part : parts) {
        if (part.files[file.role].size >= 0) append_part(part, file.role, file);
      }
    }
    // A separate loop, so that no final name is touched until the files of all roles have been
    // copied and checked. A mismatch in the last part thus leaves earlier joined files as they
    // were.
    for (Joined& file : joined) {
      std::FILE* done = file.file;
      // Cleared before the call because rename_into_place takes over the handle; otherwise discard
      // would close it a second time after a failure.
      file.file = nullptr;
      const int reason = rename_into_place(done, file.name);
      if (reason != 0) {
        refuse(file.name, "cannot be written (" + std::generic_category().message(reason) + ")");
      }
    }
    const int reason = write_whole_file(record, joined_record(parts, count, joined, args));
    if (reason != 0) {
      refuse(record, "cannot be written (" + std::generic_category().message(reason) + ")");
    }
  } catch (const Refused& refused) {
    discard(joined);
    streams.err << console_text(refused.message) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vantrel
