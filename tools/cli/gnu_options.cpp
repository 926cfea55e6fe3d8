/*
 * Splits the arguments into options with their values, operands and a possible help or version
 * request. Names are looked up in a table of the tool's own options followed by the two built-in
 * ones. Errors are remembered rather than thrown at once, so the scan reaches the end of the line
 * and a later --help can still take precedence.
 */
#include "tools/cli/gnu_options.h"

#include <cstdio>
#include <optional>

namespace bdt::cli {
namespace {

// parse recognises this and kVersion by address, so lookups must return pointers to these very
// objects and not to copies.
constexpr OptionDef kHelp{"help", 'h', false};
constexpr OptionDef kVersion{"version", 0, false};

class OptionTable {
 public:
  explicit OptionTable(std::span<const OptionDef> tool) : tool_(tool) {}

  // The option named `name` exactly, else the only one it is a prefix of;
  // nullptr with `error` set otherwise.
  const OptionDef* find_long(std::string_view name, std::string& error) const {
    const OptionDef* prefix_of = nullptr;
    std::string candidates;
    int matches = 0;
    for (const OptionDef* s : all()) {
      if (s->long_name == name) return s;
      // An exact match has already returned, so a full name wins even when it begins a longer one.
      // For a tool with an option header, --he matches that and help and is reported as ambiguous.
      // An empty name, as in --=x, matches nothing.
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

  const OptionDef* find_short(char c) const {
    for (const OptionDef* s : all()) {
      if (s->short_name == c) return s;
    }
    return nullptr;
  }

 private:
  // The pointers lead to the tool's definitions and the two constants, not into the vector, so a
  // result stays valid after this list is gone. The tool's options come first and win a clash of
  // short letters.
  std::vector<const OptionDef*> all() const {
    std::vector<const OptionDef*> all_options;
    for (const OptionDef& s : tool_) all_options.push_back(&s);
    all_options.push_back(&kHelp);
    all_options.push_back(&kVersion);
    return all_options;
  }

  std::span<const OptionDef> tool_;
};

}  // namespace

CommandLine parse(std::span<const std::string> args, std::span<const OptionDef> options) {
  const OptionTable known(options);
  CommandLine cl;
  std::optional<std::string> first_error;
  // Later errors are dropped, since they may only follow from the first.
  auto fail = [&](std::string message) {
    if (!first_error) first_error = std::move(message);
  };
  // Records an option, or a help/version request (the first one counts).
  auto given = [&](const OptionDef& def, std::string spelled, std::string value) {
    if (&def == &kHelp || &def == &kVersion) {
      if (cl.request == CommandLine::Request::run)
        cl.request = &def == &kHelp ? CommandLine::Request::help : CommandLine::Request::version;
      return;
    }
    cl.options.push_back({def.long_name, std::move(spelled), std::move(value)});
  };

  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test makes operands of "-" and of an empty argument.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      cl.operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg[1] == '-') {
      const size_t eq = arg.find('=');
      // In --format=csv the equals sign is at index 8, so 6 characters from index 2 give the name.
      // Only the first equals sign separates: --plot=a=b has the value a=b.
      const std::string_view name =
          std::string_view(arg).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      std::string error;
      const OptionDef* def = known.find_long(name, error);
      if (def == nullptr) {
        fail(error);
        continue;
      }
      // Messages show the full name even if a prefix was typed.
      const std::string spelled = "--" + std::string(def->long_name);
      if (!def->takes_value) {
        if (eq != std::string::npos)
          fail("option '" + spelled + "' takes no value");
        else
          given(*def, spelled, {});
      } else if (eq != std::string::npos) {
        given(*def, spelled, arg.substr(eq + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so --plot --dot makes --dot the
        // prefix; advancing i keeps it from being read again.
        given(*def, spelled, args[++i]);
      } else {
        fail("option '" + spelled + "' needs a value");
      }
    } else {
      // A cluster of short options; one that takes a value takes the rest.
      for (size_t k = 1; k < arg.size(); ++k) {
        const OptionDef* def = known.find_short(arg[k]);
        const std::string spelled = std::string("-") + arg[k];
        if (def == nullptr) {
          fail("unknown option '" + spelled + "'");
          // Whether an unknown letter takes a value cannot be told, so the rest of the cluster is
          // not interpreted.
          break;
        }
        if (!def->takes_value) {
          given(*def, spelled, {});
          continue;
        }
        // In -r1:5 the value is 1:5. An equals sign is not special here: -r=5 gives =5.
        if (k + 1 < arg.size()) {
          given(*def, spelled, arg.substr(k + 1));
        } else if (i + 1 < args.size()) {
          given(*def, spelled, args[++i]);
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
  // The copy supplies the terminator that %s needs; message is printed by its length instead.
  const std::string p(program);
  std::fprintf(stderr, "%s: %.*s\nTry '%s --help' for more information.\n", p.c_str(),
               static_cast<int>(message.size()), message.data(), p.c_str());
  return kUsageStatus;
}

}  // namespace bdt::cli
