/*
 * Collects what a C stdio stream receives in a string, through fopencookie callbacks that get the
 * object's State as cookie. Closing the stream sets closed, so take() and the destructor do not
 * close it twice.
 */
#include "tools/ntpplot/figure_bytes.h"

#include <new>

namespace bdt::plot {
FigureBytes::FigureBytes() {
  cookie_io_functions_t io{};
  io.write = [](void* c, const char* data, size_t size) -> ssize_t {
    auto* state = static_cast<State*>(c);
    try {
      state->bytes.append(data, size);
    } catch (const std::bad_alloc&) {
      state->lost = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
  };
  io.close = [](void* c) {
    static_cast<State*>(c)->closed = true;
    return 0;
  };
  stream_ = fopencookie(&state_, "w", io);
  if (stream_ == nullptr) throw std::bad_alloc();
}

FigureBytes::~FigureBytes() {
  if (!state_.closed) std::fclose(stream_);
}

std::string FigureBytes::take() {
  // fclose() flushes what stdio still buffers, so bytes and lost are final only after it.
  if (!state_.closed) std::fclose(stream_);
  if (state_.lost) throw std::bad_alloc();
  return std::move(state_.bytes);
}

}  // namespace bdt::plot
