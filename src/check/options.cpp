#include "check/options.h"

#include <charconv>
#include <limits>
#include <numeric>
#include <string_view>
#include <system_error>

namespace prumer::check {

const char* const HelpText =
    "Usage: prumer-check [OPTION]... -- COMMAND [ARGUMENT]...\n"
    "       prumer-check [OPTION]... --export DIR\n"
    "       prumer-check [OPTION]... --validate INPUT ANSWER FEEDBACK_DIR < OUTPUT\n"
    "       prumer-check [OPTION]... --list\n"
    "\n"
    "Runs COMMAND, a student's program, on each case and holds it against prumer:\n"
    "standard output byte for byte, the exit status and, after a failure, the\n"
    "report's message line on standard error. Each case gets a line, PASS or\n"
    "FAIL with the first difference shown and explained; the last line is\n"
    "'N passed, M failed'.\n"
    "\n"
    "Cases:\n"
    "  --cases DIR        add every DIR/*.in\n"
    "  --random N         add N generated cases\n"
    "  --seed S           the seed they are generated from (1)\n"
    "  --no-built-in      leave the built-in cases out\n"
    "  --case NAME        run only the cases of this name (repeatable)\n"
    "\n"
    "Runs:\n"
    "  --line-ends any    accept LF alone where prumer writes CR LF (exact: not)\n"
    "  --timeout SECONDS  how long a case may run (5)\n"
    "  --jobs N           run N cases side by side (1); the report keeps their order\n"
    "  --input pipe|file  give the input through a pipe or as a file (pipe)\n"
    "  --memory MIB       the memory a case's program may take, 0 for no limit (2048)\n"
    "\n"
    "Judging systems:\n"
    "  --export DIR       write each case as DIR/NAME.in and prumer's output as\n"
    "                     DIR/NAME.ans\n"
    "  --validate INPUT ANSWER FEEDBACK_DIR\n"
    "                     judge the output on standard input against ANSWER;\n"
    "                     exit 42 accepted, 43 not, the reason written to\n"
    "                     FEEDBACK_DIR/judgemessage.txt\n"
    "\n"
    "  --list             print the cases' names\n"
    "  --help             print this help and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Exit status: 0 when every case passes, 1 when any fails, 2 for a wrong\n"
    "command line or a COMMAND that cannot be started.\n"
    "\n"
    "The manual: man prumer-check (README.md beside the Windows program).\n";

namespace {

constexpr unsigned MaxJobs = 64;
constexpr std::uint64_t MaxRandomCases = 1'000'000;
// A day, in milliseconds: longer is surely a mistake.
constexpr std::uint64_t MaxTimeLimit = 86'400'000;
// A terabyte, in MiB.
constexpr std::uint64_t MaxMemory = 1'048'576;

std::uint64_t Whole(std::string_view option, std::string_view text, std::uint64_t largest) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > largest) {
    throw UsageError{std::string(option) + " takes a whole number up to " + std::to_string(largest) +
                     ", not '" + std::string(text) + "'"};
  }
  return value;
}

// Seconds with up to three decimals, as milliseconds.
std::chrono::milliseconds Seconds(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  const auto refuse = [&] {
    return UsageError{"--timeout takes seconds above 0, such as 5 or 0.5, not '" + std::string(text) + "'"};
  };
  if ((whole.empty() && fraction.empty()) || fraction.size() > 3 ||
      whole.find_first_not_of("0123456789") != std::string_view::npos ||
      fraction.find_first_not_of("0123456789") != std::string_view::npos || whole.size() > 6) {
    throw refuse();
  }
  std::uint64_t milliseconds =
      1000 * std::accumulate(whole.begin(), whole.end(), std::uint64_t{0}, [](std::uint64_t sum, char digit) {
        return sum * 10 + static_cast<std::uint64_t>(digit - '0');
      });
  std::uint64_t scale = 100;
  for (const char digit : fraction) {
    milliseconds += static_cast<std::uint64_t>(digit - '0') * scale;
    scale /= 10;
  }
  if (milliseconds == 0 || milliseconds > MaxTimeLimit) throw refuse();
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool taskGiven = false;
  const auto setTask = [&](Task task, std::string_view option) {
    if (taskGiven) throw UsageError{std::string(option) + " cannot be given with another task"};
    taskGiven = true;
    options.task = task;
  };
  std::size_t k = 0;
  const auto value = [&](std::string_view option) -> const std::string& {
    if (k + 1 >= arguments.size()) throw UsageError{std::string(option) + " needs a value"};
    return arguments[++k];
  };
  for (; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (argument == "--") {
      options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(k) + 1, arguments.end());
      if (options.command.empty()) throw UsageError{"no COMMAND after --"};
      if (taskGiven) throw UsageError{"a COMMAND cannot be given with another task"};
      break;
    }
    if (argument == "--help") {
      setTask(Task::Help, argument);
    } else if (argument == "--version") {
      setTask(Task::Version, argument);
    } else if (argument == "--list") {
      setTask(Task::List, argument);
    } else if (argument == "--export") {
      setTask(Task::Export, argument);
      options.exportDirectory = value(argument);
    } else if (argument == "--validate") {
      setTask(Task::Validate, argument);
      options.validateInput = value(argument);
      options.validateAnswer = value(argument);
      options.feedbackDirectory = value(argument);
    } else if (argument == "--cases") {
      options.caseDirectories.emplace_back(value(argument));
    } else if (argument == "--random") {
      options.randomCount = Whole(argument, value(argument), MaxRandomCases);
    } else if (argument == "--seed") {
      options.seed = Whole(argument, value(argument), std::numeric_limits<std::uint64_t>::max());
    } else if (argument == "--no-built-in") {
      options.builtIn = false;
    } else if (argument == "--case") {
      options.selected.push_back(value(argument));
    } else if (argument == "--line-ends") {
      const std::string& mode = value(argument);
      if (mode != "any" && mode != "exact") {
        throw UsageError{"--line-ends takes 'any' or 'exact', not '" + mode + "'"};
      }
      options.lineEnds = mode == "any" ? LineEnds::Any : LineEnds::Exact;
    } else if (argument == "--timeout") {
      options.timeLimit = Seconds(value(argument));
    } else if (argument == "--jobs") {
      options.jobs = static_cast<unsigned>(Whole(argument, value(argument), MaxJobs));
      if (options.jobs == 0) throw UsageError{"--jobs takes a whole number from 1 to 64, not 0"};
    } else if (argument == "--memory") {
      options.memoryLimit = Whole(argument, value(argument), MaxMemory);
    } else if (argument == "--input") {
      const std::string& kind = value(argument);
      if (kind != "pipe" && kind != "file") {
        throw UsageError{"--input takes 'pipe' or 'file', not '" + kind + "'"};
      }
      options.inputKind = kind == "file" ? process::InputKind::File : process::InputKind::Pipe;
    } else {
      throw UsageError{"unexpected argument '" + argument + "'"};
    }
  }
  if (!taskGiven && options.command.empty()) {
    throw UsageError{"no COMMAND to check: give it after --"};
  }
  return options;
}

}  // namespace prumer::check
