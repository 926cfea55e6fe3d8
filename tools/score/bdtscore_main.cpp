// bdtscore: the scores of any number of events after chosen tree counts, as
// bdteval computes them, streamed block by block from the event files to
// standard output. Exit status 0 on success, 1 for a refused model or event
// file (or output that cannot be written), 2 for a usage error.
#include <bdteval/model.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/cli/run_main.h"
#include "tools/score/score_options.h"
#include "tools/text/output_sink.h"
#include "tools/text/table_format.h"
#include "tools/text/value_format.h"

namespace bdt::score {
namespace {

// Events read and scored at a time: 14 MB of values, whatever the file.
constexpr size_t kBlockEvents = 65536;

std::string column(int32_t trees) { return "score_" + std::to_string(trees); }

// Rows of text, one per event.
class TextRows {
 public:
  TextRows(text::OutputSink& out, text::TableFormat format, bool with_file)
      : out_(out), format_(format), with_file_(with_file) {}

  void header(const std::vector<int32_t>& trees) {
    std::vector<std::string> names;
    if (with_file_) names.push_back("file");
    names.push_back("event");
    for (const int32_t t : trees) names.push_back(column(t));
    out_.write(text::table_line(names, format_));
  }

  void rows(const std::string& file, int64_t first, const float* scores, size_t n, size_t width) {
    const std::string file_field =
        with_file_ ? text::text_field(file, format_) + text::field_separator(format_) : "";
    std::string line;
    char value[text::kMaxValueChars];
    for (size_t i = 0; i < n; ++i) {
      line = file_field;
      line += std::to_string(first + static_cast<int64_t>(i));
      for (size_t j = 0; j < width; ++j) {
        line += text::field_separator(format_);
        line.append(value,
                    text::format_decimal(value, std::bit_cast<uint32_t>(scores[i * width + j])));
      }
      line += '\n';
      out_.write(line);
    }
  }

 private:
  text::OutputSink& out_;
  text::TableFormat format_;
  bool with_file_;
};

// A NumPy .npy file of records (event int64, one float32 per tree count),
// its row count written into the header once known: the output must be a
// file that can be written at its start again.
class NpyRows {
 public:
  NpyRows(text::OutputSink& out, const std::vector<int32_t>& trees) : out_(out) {
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::lseek(STDOUT_FILENO, 0, SEEK_CUR) != 0)
      throw std::runtime_error(
          "--format npy writes a file: redirect standard output to a new file");
    descr_ = "[('event', '<i8')";
    for (const int32_t t : trees) descr_ += ", ('" + column(t) + "', '<f4')";
    descr_ += "]";
    out_.write(header(0));
  }

  void rows(const float* scores, size_t n, size_t width) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
      const int64_t event = ++count_;
      bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
      bytes.append(reinterpret_cast<const char*>(scores + i * width), width * sizeof(float));
    }
    out_.write(bytes);
  }

  // After the last row: the header again, with the row count.
  void finish() {
    out_.flush();
    const std::string h = header(count_);
    const off_t end = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    // A file opened without truncation loses what lay beyond the rows.
    if (::pwrite(STDOUT_FILENO, h.data(), h.size(), 0) != static_cast<ssize_t>(h.size()) ||
        end < 0 || ::ftruncate(STDOUT_FILENO, end) != 0)
      throw text::WriteError(std::string("write error: ") + std::strerror(errno));
  }

 private:
  // Magic, version 1.0, header length, the header dict padded with blanks to
  // a multiple of 64 bytes; the shape has room for any count.
  std::string header(int64_t rows) const {
    std::string shape = std::to_string(rows) + ",";
    shape += std::string(21 - shape.size(), ' ');
    std::string dict =
        "{'descr': " + descr_ + ", 'fortran_order': False, 'shape': (" + shape + "), }";
    const size_t total = (10 + dict.size() + 1 + 63) / 64 * 64;
    dict += std::string(total - 10 - dict.size() - 1, ' ') + "\n";
    const auto length = static_cast<uint16_t>(dict.size());
    std::string h = "\x93NUMPY";
    h += '\x01';
    h += '\x00';
    h += static_cast<char>(length & 0xFF);
    h += static_cast<char>(length >> 8);
    return h + dict;
  }

  text::OutputSink& out_;
  std::string descr_;
  int64_t count_ = 0;
};

int run(const ScoreOptions& options) {
  const Model model = Model::load(options.model);
  for (const std::string& warning : model.warnings())
    std::fprintf(stderr, "bdtscore: warning: %s\n", warning.c_str());
  const std::vector<int32_t> trees = options.trees.value_or(std::vector<int32_t>{model.n_trees()});
  for (const int32_t t : trees)
    if (t > model.n_trees())
      throw cli::UsageError{"--trees " + std::to_string(t) + ": the model has " +
                            std::to_string(model.n_trees()) + " trees"};

  text::OutputSink out(STDOUT_FILENO);
  const bool npy = options.format == OutputFormat::npy;
  const text::TableFormat format =
      options.format == OutputFormat::tsv ? text::TableFormat::tsv : text::TableFormat::csv;
  TextRows text_rows(out, format, options.events.size() > 1);
  std::optional<NpyRows> npy_rows;
  if (npy)
    npy_rows.emplace(out, trees);
  else
    text_rows.header(trees);

  std::vector<float> values(kBlockEvents * Model::kValues);
  std::vector<float> scores(kBlockEvents * trees.size());
  for (const std::string& path : options.events) {
    EventReader reader(path, options.counts);
    int64_t first = 1;
    for (size_t n; (n = reader.read(values.data(), kBlockEvents)) > 0;
         first += static_cast<int64_t>(n)) {
      model.score(values.data(), n, Model::kValues, trees, scores.data(), options.threads);
      if (npy)
        npy_rows->rows(scores.data(), n, trees.size());
      else
        text_rows.rows(path, first, scores.data(), n, trees.size());
    }
  }
  if (npy) npy_rows->finish();
  out.flush();
  return 0;
}

}  // namespace
}  // namespace bdt::score

int main(int argc, char** argv) {
  using namespace bdt;
  return cli::run_main(score::kProgram, argc, argv, [](const cli::CommandLine& cl) {
    return score::run(score::read_options(cl));
  });
}
