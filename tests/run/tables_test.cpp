// --tables and --join end to end: the tables' bytes at every job count and as joined parts,
// their values against the .dat, .fs and .trc files, the run record, and the join's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_run.h"
#include "streams/json_reader.h"
#include "streams/number_format.h"
#include "streams/sha256.h"

namespace vantrel {
namespace {

// The cases of point F (CE, EG, GI), a traced pair, a failed main iteration, a set that fails
// in its tables, the tables switched off in turn, and two rejected sets.
constexpr const char* kDeck =
    "; tables\n[P 40\n[N 5\n20 10 0.5 2 0.5\n20 10 0.6 2 0.5\n10 1 1 1 0.5\n[T 1\n10 1 0.5 1 1\n"
    "12 2 0.5 3 -0.5\n[T 0\n[I 2\n10 1 0.5 1 0.5\n[I 100\n[A 3.283e-08\n[S 2.25e-06\n[P 200\n"
    "[N 3\n[W 0\n2.25044 48.9 0.257 1.1674 -0.9648845\n[A 1e-4\n[S 0.01\n[P 40\n[N 20\n[W 1\n"
    "[F 0\n12 2 0.5 3 1\n[W 0\n[F 1\n15 1 0.4 2 0.75\nx 1 2 3 4\n8 1 0.5 1 0.25\n";

const char* const kFiles[] = {"t.out", "t.dat", "t.fs", "t.trc", "t.csv", "t.surfaces.csv"};

/// The cells of a CSV line; a quoted cell may hold commas and doubled quotes.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      out.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

/// A CSV real as the files write it at `digits` significant digits.
std::string formatted(const std::string& cell, int digits) {
  char text[max_real_text + 1];
  return std::string(text, format_real(std::strtod(cell.c_str(), nullptr), digits, text));
}

std::string sha256_of(const std::string& text) {
  Sha256 digest;
  digest.update(text.data(), text.size());
  return digest.hex();
}

class Tables : public ScratchRun {
 protected:
  /// Runs the deck as t.in in `dir` with `args`; returns the status.
  int run_in(const std::string& dir, const std::string& args, const std::string& deck = kDeck) {
    write(dir + "/t.in", deck);
    return shell("cd " + dir + " && " + program() + " " + args + " t.in >stdout.txt 2>stderr.txt");
  }
  JsonValue json(const std::string& name) {
    JsonValue value;
    std::string error;
    EXPECT_TRUE(parse_json(read(name), value, error)) << name << ": " << error;
    return value;
  }
  /// The columns of the results table by name, for its data rows.
  std::vector<std::vector<std::string>> rows(const std::string& name) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : lines(read(name))) out.push_back(cells(line));
    return out;
  }
};

TEST_F(Tables, SameBytesAtEveryJobCountAndAsJoinedParts) {
  // The deck 20 times over, so that the threads get groups of sets.
  std::string deck;
  for (int i = 0; i < 20; ++i) deck += kDeck;
  ASSERT_EQ(run_in("plain", "--jobs 1", deck), 0);
  for (const char* jobs : {"1", "4", "15"}) {
    const std::string dir = std::string("j") + jobs;
    ASSERT_EQ(run_in(dir, std::string("--tables --jobs ") + jobs, deck), 0);
    for (const char* file : kFiles)
      EXPECT_EQ(read(dir + "/" + file), read("j1/" + std::string(file))) << dir << " " << file;
    // The four files and the console are those of a run without the tables.
    for (const char* file : {"t.out", "t.dat", "t.fs", "t.trc", "stdout.txt", "stderr.txt"}) {
      EXPECT_EQ(read(dir + "/" + file), read("plain/" + std::string(file))) << dir << " " << file;
    }
  }
  EXPECT_FALSE(exists("plain/t.csv") || exists("plain/t.run.json"));
  std::string concatenated;
  const char* const ranges[] = {"1:3", "4:96", "97:"};
  for (int k = 0; k < 3; ++k) {
    const std::string dir = "part." + std::to_string(k + 1);
    ASSERT_EQ(run_in(dir, std::string("--tables --jobs 2 --sets ") + ranges[k], deck), 0);
    concatenated += read(dir + "/t.csv");
  }
  EXPECT_EQ(concatenated, read("j1/t.csv"));
  std::filesystem::create_directory(dir_ / "joined");
  ASSERT_EQ(shell("cd joined && " + program() + " --join ../part.1 ../part.2 ../part.3"), 0);
  for (const char* file : kFiles)
    EXPECT_EQ(read("joined/" + std::string(file)), read("j1/" + std::string(file))) << file;
  const JsonValue whole = json("j1/t.run.json"), joined = json("joined/t.run.json");
  for (const char* count : {"accepted", "rejected", "solved", "failed"}) {
    long long a = -1, b = -2;
    whole.find("sets")->find(count)->whole(a);
    joined.find("sets")->find(count)->whole(b);
    EXPECT_EQ(a, b) << count;
  }
  EXPECT_EQ(joined.find("ended")->text, "complete");
}

TEST_F(Tables, ValuesAreThoseOfTheDatFsAndTrace) {
  ASSERT_EQ(run_in(".", "--tables --jobs 1"), 0);
  const auto table = rows("t.csv");
  const std::vector<std::string> dat = lines(read("t.dat"));
  ASSERT_EQ(table.size(), dat.size());
  ASSERT_EQ(table.front().size(), 38u);
  auto column = [&](const char* name) {
    for (std::size_t i = 0; i < table.front().size(); ++i) {
      if (table.front()[i] == name) return i;
    }
    ADD_FAILURE() << name;
    return std::size_t{0};
  };
  const std::vector<std::size_t> dat_columns = {
      column("set"),  column("L_h"),   column("B_h"),    column("L1_h"), column("b_h"),
      column("h1_h"), column("qc_kh"), column("qci_kh"), column("hf_h"), column("qd_kh")};
  // The last trace line of each traced set: its passes and 12 values at 15 digits.
  std::vector<std::vector<std::string>> traced;
  for (const std::string& line : lines(read("t.trc"))) {
    if (line.rfind("Tracing on for input set no. ", 0) == 0) traced.emplace_back();
    if (!traced.empty() && words(line).size() == 13) traced.back() = words(line);
  }
  const char* const trace_names[] = {"passes", "tc",    "tf", "tg", "ti", "qc_kh", "qci_kh",
                                     "hf_h",   "qd_kh", "I3", "I4", "I9", "I10"};
  std::size_t traces = 0, late_failures = 0;
  for (std::size_t r = 1; r < table.size(); ++r) {
    const auto& row = table[r];
    ASSERT_EQ(row.size(), 38u) << r;
    const std::vector<std::string> line = words(dat[r]);
    const bool solved = !row[column("case")].empty();
    // The data line says Error... where the main iteration failed: there the table is empty.
    EXPECT_EQ(line.back() == "Error...", !solved) << dat[r];
    EXPECT_EQ(row[column("failed")] == "1", !solved || !row[column("reason")].empty()) << r;
    late_failures += solved && row[column("failed")] == "1";
    for (std::size_t i = 0; i < dat_columns.size(); ++i) {
      if (i >= 6 && !solved) {
        EXPECT_EQ(row[dat_columns[i]], "") << r;
        continue;
      }
      EXPECT_EQ(formatted(row[dat_columns[i]], 6), line[i]) << r << " " << table[0][dat_columns[i]];
    }
    if (row[column("trace")] != "0" && solved) {
      ASSERT_LT(traces, traced.size());
      const std::vector<std::string>& trace = traced[traces];
      EXPECT_EQ(trace[0], row[column("passes")]);
      for (std::size_t i = 1; i < trace.size(); ++i) {
        EXPECT_EQ(formatted(row[column(trace_names[i])], 15), trace[i]) << r << trace_names[i];
      }
    }
    traces += row[column("trace")] != "0";
  }
  EXPECT_EQ(traces, 2u);
  EXPECT_EQ(late_failures, 1u);  // set 6, in its free-surface table

  // The free-surface rows in file order, each table's rows where the .fs has them.
  std::vector<std::vector<std::string>> fs_rows;
  std::string set, table_name;
  for (const std::string& line : lines(read("t.fs"))) {
    const std::vector<std::string> w = words(line);
    if (line.rfind("Set No. ", 0) == 0) {
      set = w[2];
      table_name = "profile";
    } else if (line.rfind("Free Surf. W/o Int. drain", 0) == 0) {
      table_name = "no_drain";
    } else if (w.size() == 2 && w[0] != "x/L") {
      fs_rows.push_back({set, table_name,
                         w[0] == "0.0"   ? "0"
                         : w[0] == "1.0" ? "1"
                                         : w[0],
                         w[1] == "0.0"   ? "0"
                         : w[1] == "1.0" ? "1"
                                         : w[1]});
    }
  }
  const auto surfaces = rows("t.surfaces.csv");
  ASSERT_EQ(surfaces.size(), fs_rows.size() + 1);
  EXPECT_EQ(surfaces[0], (std::vector<std::string>{"set", "table", "x_L", "one_minus_y_h"}));
  for (std::size_t r = 1; r < surfaces.size(); ++r) {
    const auto& row = surfaces[r];
    const auto& expected = fs_rows[r - 1];
    EXPECT_EQ(row[1], expected[1]) << r;
    if (row[1] == "profile") {
      EXPECT_EQ(row[0], expected[0]) << r;
    }
    EXPECT_EQ(formatted(row[2], 6), expected[2]) << r;
    EXPECT_EQ(formatted(row[3], 6), expected[3]) << r;
  }
}

TEST_F(Tables, AReportOnADeviceIsRefusedBeforeAnythingIsWritten) {
  write("t.in", kDeck);
  EXPECT_EQ(shell(program() + " --tables t.in /dev/null >stdout.txt 2>stderr.txt"), 2);
  EXPECT_EQ(read("stderr.txt"),
            "vantrel: --tables names its tables after the report, and /dev/null is a device: "
            "give the report a file name\n");
  EXPECT_EQ(read("stdout.txt"), "");
  EXPECT_FALSE(exists("t.dat"));
}

TEST_F(Tables, RecordTellsTheInputTheFilesAndHowTheRunEnded) {
  write("t.run.json", "stale");
  ASSERT_EQ(run_in(".", "--tables"), 0);
  const JsonValue record = json("t.run.json");
  EXPECT_EQ(record.find("input")->find("sha256")->text, sha256_of(kDeck));
  long long value = -1;
  const struct {
    const char* count;
    long long expected;
  } counts[] = {{"accepted", 9}, {"rejected", 2}, {"solved", 7}, {"failed", 2}};
  for (const auto& c : counts) {
    EXPECT_TRUE(record.find("sets")->find(c.count)->whole(value));
    EXPECT_EQ(value, c.expected) << c.count;
  }
  EXPECT_EQ(record.find("ended")->text, "complete");
  ASSERT_EQ(record.find("files")->items.size(), 6u);
  for (const JsonValue& file : record.find("files")->items) {
    const std::string text = read(file.find("name")->text);
    EXPECT_EQ(file.find("sha256")->text, sha256_of(text)) << file.find("name")->text;
    EXPECT_TRUE(file.find("size")->whole(value));
    EXPECT_EQ(value, static_cast<long long>(text.size()));
  }

  // A run that cannot write its data says so in its record.
  write("full/t.in", kDeck);
  EXPECT_EQ(shell("cd full && " + program() + " --tables t.in t.out /dev/full >/dev/null 2>&1"), 1);
  EXPECT_EQ(json("full/t.run.json").find("ended")->text, "write_failure");
  EXPECT_EQ(json("full/t.run.json").find("status")->text, "1");

  // A run refused before it touches a file leaves the earlier run's files and record alone.
  std::filesystem::create_directory(dir_ / "t.fs.d");
  EXPECT_EQ(shell(program() + " --tables t.in t.out t.dat t.fs.d >/dev/null 2>&1"), 1);
  EXPECT_EQ(json("t.run.json").find("ended")->text, "complete");

  // A stale record is gone as soon as a run starts writing, and a run killed by SIGTERM
  // leaves none: its files are never taken for a finished run's.
  std::string heavy;
  for (int i = 0; i < 5000; ++i) heavy += "20 10 0.5 2 0.5\n";
  write("heavy/t.in", heavy);
  write("heavy/t.run.json", "stale");
  EXPECT_EQ(shell("cd heavy && timeout -s TERM 1 " + program() +
                  " --jobs 2 --tables t.in >/dev/null 2>&1"),
            124);
  EXPECT_TRUE(exists("heavy/t.csv"));
  EXPECT_FALSE(exists("heavy/t.run.json"));
}

class Join : public Tables {};

TEST_F(Join, RefusesPartsThatDoNotMakeTheWholeRun) {
  const char* const ranges[] = {"1:3", "4:6", "7:"};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(run_in("pristine/part." + std::to_string(k + 1),
                     std::string("--tables --sets ") + ranges[k]),
              0);
  }
  const std::string all = "../part.1 ../part.2 ../part.3";
  const struct {
    const char* change;  // a shell command in the copy of the parts
    std::string args;
    const char* message;
  } cases[] = {
      {"true", "../part.1 ../part.3",
       "vantrel: ../part.3: begins at set 7, but ../part.1 ends at set 3"},
      {"true", "../part.1 ../part.2", "vantrel: ../part.2: the run goes on after set 6"},
      {"true", "../part.1 ../nowhere", "vantrel: ../nowhere: no such part"},
      {"rm part.2/t.run.json", all, "vantrel: ../part.2: no run record"},
      {"sed -i 's/\"complete\"/\"write_failure\"/' part.2/t.run.json", all,
       "vantrel: ../part.2: unfinished: the part ended with write_failure"},
      {"echo x >>part.2/t.csv", all, "vantrel: ../part.2/t.csv: changed since the run"},
      {"rm part.1/t.fs", all, "vantrel: ../part.1/t.fs: missing"},
      {"cd part.2 && echo '8 1 0.5 1 0.3' >>t.in && " VANTREL_BINARY
       " --tables --sets 4:6 t.in >/dev/null 2>&1",
       all, "vantrel: ../part.2: its input differs from ../part.1's"},
      {"cd part.2 && " VANTREL_BINARY " --tables --sets 4:5 t.in >/dev/null 2>&1", all,
       "vantrel: ../part.3: begins at set 7, but ../part.2 ends at set 5"},
      {"cp -r part.3 part.4", all + " ../part.4",
       "vantrel: ../part.4: follows ../part.3, which ends the run"},
  };
  for (const auto& c : cases) {
    shell("rm -rf work && cp -r pristine work && cd work && mkdir out");
    ASSERT_EQ(shell(std::string("cd work && ") + c.change), 0) << c.change;
    EXPECT_EQ(shell("cd work/out && " + program() + " --join " + c.args + " 2>../err.txt"), 1)
        << c.change;
    EXPECT_NE(read("work/err.txt").find(c.message), std::string::npos)
        << c.change << ": " << read("work/err.txt");
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "work/out")) << c.change;
  }
}

}  // namespace
}  // namespace vantrel
