#include "tools/cli/gnu_options.h"

#include <cstdio>
#include <optional>

namespace bdt::cli {
namespace {

constexpr OptionSpec kHelp{"help", 'h', false};
constexpr OptionSpec kVersion{"version", 0, false};

class Specs {
 public:
  explicit Specs(std::span<const OptionSpec> tool) : tool_(tool) {}

  // The spec named `name` exactly, else the only one it is a prefix of;
  // nullptr with `error` set otherwise.
  const OptionSpec* find_long(std::string_view name, std::string& error) const {
    const OptionSpec* prefix_of = nullptr;
    std::string candidates;
    int matches = 0;
    for (const OptionSpec* s : all()) {
      if (s->long_name == name) return s;
      if (!name.empty() && s->long_name.starts_with(name)) {
        prefix_of = s;
        ++matches;
        candidates +=
            std::string(candidates.empty() ? "" : ", ") + "--" + std::string(s->long_name);
      }
    }
    if (matches == 1) return prefix_of;
    error = matches == 0 ? "unknown option '--" + std::string(name) + "'"
                         : "option '--" + std::string(name) + "' is ambiguous (" + candidates + ")";
    return nullptr;
  }

  const OptionSpec* find_short(char c) const {
    for (const OptionSpec* s : all()) {
      if (s->short_name == c) return s;
    }
    return nullptr;
  }

 private:
  std::vector<const OptionSpec*> all() const {
    std::vector<const OptionSpec*> specs;
    for (const OptionSpec& s : tool_) specs.push_back(&s);
    specs.push_back(&kHelp);
    specs.push_back(&kVersion);
    return specs;
  }

  std::span<const OptionSpec> tool_;
};

}  // namespace

CommandLine parse(std::span<const std::string> args, std::span<const OptionSpec> specs) {
  const Specs known(specs);
  CommandLine cl;
  std::optional<std::string> first_error;
  auto fail = [&](std::string message) {
    if (!first_error) first_error = std::move(message);
  };
  // Records an option, or a help/version request (the first one counts).
  auto given = [&](const OptionSpec& spec, std::string spelled, std::string value) {
    if (&spec == &kHelp || &spec == &kVersion) {
      if (cl.request == CommandLine::Request::run)
        cl.request = &spec == &kHelp ? CommandLine::Request::help : CommandLine::Request::version;
      return;
    }
    cl.options.push_back({spec.long_name, std::move(spelled), std::move(value)});
  };

  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      cl.operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg[1] == '-') {
      const size_t eq = arg.find('=');
      const std::string_view name =
          std::string_view(arg).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      std::string error;
      const OptionSpec* spec = known.find_long(name, error);
      if (spec == nullptr) {
        fail(error);
        continue;
      }
      const std::string spelled = "--" + std::string(spec->long_name);
      if (!spec->takes_value) {
        if (eq != std::string::npos)
          fail("option '" + spelled + "' takes no value");
        else
          given(*spec, spelled, {});
      } else if (eq != std::string::npos) {
        given(*spec, spelled, arg.substr(eq + 1));
      } else if (i + 1 < args.size()) {
        given(*spec, spelled, args[++i]);
      } else {
        fail("option '" + spelled + "' needs a value");
      }
    } else {
      // A cluster of short options; one that takes a value takes the rest.
      for (size_t k = 1; k < arg.size(); ++k) {
        const OptionSpec* spec = known.find_short(arg[k]);
        const std::string spelled = std::string("-") + arg[k];
        if (spec == nullptr) {
          fail("unknown option '" + spelled + "'");
          break;
        }
        if (!spec->takes_value) {
          given(*spec, spelled, {});
          continue;
        }
        if (k + 1 < arg.size()) {
          given(*spec, spelled, arg.substr(k + 1));
        } else if (i + 1 < args.size()) {
          given(*spec, spelled, args[++i]);
        } else {
          fail("option '" + spelled + "' needs a value");
        }
        break;
      }
    }
  }
  if (cl.request == CommandLine::Request::run && first_error) throw UsageError{*first_error};
  return cl;
}

int report_usage_error(std::string_view program, std::string_view message) {
  const std::string p(program);
  std::fprintf(stderr, "%s: %.*s\nTry '%s --help' for more information.\n", p.c_str(),
               static_cast<int>(message.size()), message.data(), p.c_str());
  return kUsageStatus;
}

}  // namespace bdt::cli
