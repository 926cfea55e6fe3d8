// A figure drawn into memory. PLplot writes its output device's bytes to a
// stdio stream and reports no failure to its caller, so the stream it gets
// is one that collects them here; the tool then writes them itself, every
// write checked (tools/text/whole_file.h).
//
//   FigureBytes png;
//   plsfile(png.stream());  // after plsfnam(), before plinit(); plend() closes it
//   ... draw, plend() ...
//   std::string bytes = png.take();
#pragma once

#include <cstdio>
#include <string>

namespace bdt::plot {

class FigureBytes {
 public:
  FigureBytes();
  ~FigureBytes();
  FigureBytes(const FigureBytes&) = delete;
  FigureBytes& operator=(const FigureBytes&) = delete;

  std::FILE* stream() const { return stream_; }

  // The bytes written, once the stream is closed (closing it here if PLplot
  // did not); throws std::bad_alloc if they could not all be kept.
  std::string take();

 private:
  struct State {
    std::string bytes;
    bool closed = false;
    bool lost = false;  // a write could not be kept
  };
  State state_;
  std::FILE* stream_ = nullptr;
};

}  // namespace bdt::plot
