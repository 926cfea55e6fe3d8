#include "tools/gen/options.h"

#include <charconv>
#include <optional>

#include "tools/gen/model.h"

namespace bdtgen {

namespace {

template <typename T>
std::optional<T> parse_number(std::string_view text)
{
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

CommandLine fail(std::string message)
{
    CommandLine c;
    c.action = CommandLine::Action::usage_error;
    c.error = std::move(message);
    return c;
}

}  // namespace

std::string usage_text()
{
    return "usage: bdtgen [options] OUTDIR\n"
           "Writes OUTDIR/treeindex.dat and OUTDIR/test.dat; equal options give equal files.\n"
           "  --seed N          random seed (default 1)\n"
           "  --trees N         trees in the model, 0..1000 (default 100)\n"
           "  --nodes N         node records per tree, 3..89 (default 89)\n"
           "  --signal N        signal events (default 1000)\n"
           "  --background N    background events (default 1000); signal + background <= 110000\n"
           "  --purity-cut X    vote threshold, 0..1 (default 0.5)\n"
           "  --epsilon-boost   epsilon boosting (boost_mode -1.0) instead of adaboost\n"
           "  --help            show this text\n";
}

CommandLine parse_command_line(std::span<const std::string_view> args)
{
    CommandLine c;
    c.action = CommandLine::Action::run;
    bool have_outdir = false;

    // --help is honoured whatever else the line holds.
    for (std::string_view arg : args) {
        if (arg == "--help") {
            c.action = CommandLine::Action::help;
            return c;
        }
    }

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--epsilon-boost") {
            c.options.epsilon_boost = true;
            continue;
        }
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            if (have_outdir) return fail("more than one output directory given");
            c.outdir = std::string(arg);
            have_outdir = true;
            continue;
        }

        // Options with a value: "--name value" or "--name=value".
        std::string_view name = arg;
        std::string_view value;
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return fail(std::string(name) + " needs a value");
        }
        const std::string what = std::string(name) + " " + std::string(value);

        auto count = [&](int low, int high, int& target) -> bool {
            const auto n = parse_number<int>(value);
            if (!n || *n < low || *n > high) return false;
            target = *n;
            return true;
        };
        if (name == "--seed") {
            const auto n = parse_number<std::uint64_t>(value);
            if (!n) return fail(what + ": expected a non-negative integer");
            c.options.seed = *n;
        } else if (name == "--trees") {
            if (!count(0, kMaxTrees, c.options.trees)) return fail(what + ": expected 0 to 1000");
        } else if (name == "--nodes") {
            if (!count(3, kMaxNodes, c.options.nodes)) return fail(what + ": expected 3 to 89");
        } else if (name == "--signal") {
            if (!count(0, kMaxEvents, c.options.signal)) return fail(what + ": expected 0 to 110000");
        } else if (name == "--background") {
            if (!count(0, kMaxEvents, c.options.background)) return fail(what + ": expected 0 to 110000");
        } else if (name == "--purity-cut") {
            const auto x = parse_number<double>(value);
            if (!x || !(*x >= 0.0 && *x <= 1.0)) return fail(what + ": expected a number from 0 to 1");
            c.options.purity_cut = *x;
        } else {
            return fail("unknown option " + std::string(name));
        }
    }

    if (!have_outdir) return fail("no output directory given");
    if (c.options.signal + c.options.background > kMaxEvents)
        return fail("signal + background events exceed 110000");
    return c;
}

}  // namespace bdtgen
