// The writes a run of light sets cannot do without: the console, report and data text of a
// finished run written again in the pieces the program writes them, each flushed, to the null
// device; prints the seconds the writing took. usage: write_floor CONSOLE REPORT DATA
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// `text` cut before each `mark` (the first piece is what precedes the first mark).
std::vector<std::string> split(const std::string& text, const std::string& mark) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(mark, at + 1)) != std::string::npos; at = next) {
    pieces.push_back(text.substr(at, next - at));
  }
  pieces.push_back(text.substr(at));
  return pieces;
}

void put(std::FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::vector<std::string> sets = split(read(argv[1]), "For Input Set No. ");
  const std::vector<std::string> reports = split(read(argv[2]), "\n\n*****\n");
  const std::vector<std::string> rows = split(read(argv[3]), "\n");
  std::FILE* console = std::fopen("/dev/null", "wb");
  std::FILE* report = std::fopen("/dev/null", "wb");
  std::FILE* data = std::fopen("/dev/null", "wb");
  if (console == nullptr || report == nullptr || data == nullptr) return 1;
  // Per set: its banner, its report, its data row, " saved".
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::string& line = sets[i];
    const std::size_t saved = line.find(" saved");
    put(console, line.substr(0, saved));
    if (i < reports.size()) put(report, reports[i]);
    if (i + 1 < rows.size()) put(data, rows[i + 1]);
    if (saved != std::string::npos) put(console, line.substr(saved));
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", took.count());
  return 0;
}
