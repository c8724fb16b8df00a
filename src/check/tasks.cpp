#include "check/tasks.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "check/expectation.h"

namespace prumer::check {

namespace {

// A run may write this many times prumer's output, and this much beside,
// before it is stopped as a flood.
constexpr std::size_t OutputLimitFactor = 8;
constexpr std::size_t OutputLimitSlack = std::size_t{64} * 1024;

struct Prepared {
  const Case* source;
  Expectation expectation;
  std::size_t outputLimit;
};

process::RunRequest RequestFor(const Options& options, const Prepared& prepared) {
  process::RunRequest request;
  request.command = options.command;
  request.input = prepared.source->input;
  request.inputKind = options.inputKind;
  request.timeLimit = options.timeLimit;
  request.outputLimit = prepared.outputLimit;
  request.memoryLimit = options.memoryLimit << 20;
  return request;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) return std::nullopt;
  return bytes;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream.close();
  return !stream.fail();
}

std::string CommandText(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& word : command) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace

std::vector<Case> SelectCases(const Options& options) {
  std::vector<Case> cases;
  if (options.builtIn) cases = BuiltInCases();
  for (const std::filesystem::path& directory : options.caseDirectories) {
    std::vector<Case> own = CasesFromDirectory(directory);
    std::move(own.begin(), own.end(), std::back_inserter(cases));
  }
  std::vector<Case> generated = RandomCases(options.randomCount, options.seed);
  std::move(generated.begin(), generated.end(), std::back_inserter(cases));
  if (options.selected.empty()) return cases;
  const auto missing = std::find_if(options.selected.begin(), options.selected.end(), [&](const std::string& name) {
    return std::none_of(cases.begin(), cases.end(), [&](const Case& c) { return c.name == name; });
  });
  if (missing != options.selected.end()) {
    throw UsageError{"no case is named '" + *missing + "' (--list names them)"};
  }
  std::erase_if(cases, [&](const Case& c) {
    return std::find(options.selected.begin(), options.selected.end(), c.name) ==
           options.selected.end();
  });
  return cases;
}

std::string ResultLines(const std::string& name, const Judgement& judgement) {
  std::string lines = judgement.passed ? "PASS " + name + "\n" : "FAIL " + name + ": " + judgement.reason + "\n";
  for (const std::string& detail : judgement.details) lines += detail + "\n";
  return lines;
}

int CheckCommand(const Options& options, const std::vector<Case>& cases, const Writer& report,
                 const Writer& problem) {
  // Expected first, one at a time: the dialogue's state is this process's.
  std::vector<Prepared> prepared;
  prepared.reserve(cases.size());
  for (const Case& c : cases) {
    Expectation expectation = Expect(c.input);
    const std::size_t expectedSize = expectation.standardOutput.size() + expectation.failureMessage.size();
    prepared.push_back({&c, std::move(expectation), OutputLimitFactor * expectedSize + OutputLimitSlack});
  }

  JudgeSettings settings;
  settings.lineEnds = options.lineEnds;
  settings.timeLimit = options.timeLimit;

  std::vector<std::optional<std::string>> results(prepared.size());
  std::size_t passed = 0;
  const auto judge = [&](std::size_t index, const process::RunResult& result) {
    JudgeSettings own = settings;
    own.outputLimit = prepared[index].outputLimit;
    const Judgement judgement = Judge(prepared[index].expectation, result, own);
    return std::pair{judgement.passed, ResultLines(prepared[index].source->name, judgement)};
  };

  std::size_t next = 0;
  if (!prepared.empty()) {
    // The first case alone: a command that cannot be started is said once.
    const process::RunResult first = process::Run(RequestFor(options, prepared[0]));
    if (first.ending == process::Ending::NotStarted) {
      problem("prumer-check: cannot run '" + CommandText(options.command) + "': " + first.startError + "\n");
      return 2;
    }
    const auto [ok, lines] = judge(0, first);
    passed += ok ? 1 : 0;
    report(lines);
    next = 1;
  }

  std::mutex mutex;
  std::condition_variable done;
  std::vector<bool> ok(prepared.size(), false);
  std::size_t claimed = next;
  const auto work = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        const std::lock_guard lock(mutex);
        if (claimed == prepared.size()) return;
        index = claimed++;
      }
      const auto [passedCase, lines] = judge(index, process::Run(RequestFor(options, prepared[index])));
      const std::lock_guard lock(mutex);
      ok[index] = passedCase;
      results[index] = lines;
      done.notify_one();
    }
  };
  std::vector<std::thread> workers;
  const std::size_t workerCount = std::min<std::size_t>(options.jobs, prepared.size() - next);
  for (std::size_t w = 0; w < workerCount; ++w) workers.emplace_back(work);
  // Each case's lines as soon as every case before it has its own.
  for (; next < prepared.size(); ++next) {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return results[next].has_value(); });
    const std::string lines = std::move(*results[next]);
    passed += ok[next] ? 1 : 0;
    lock.unlock();
    report(lines);
  }
  for (std::thread& worker : workers) worker.join();

  if (options.lineEnds == LineEnds::Any) report("line ends: LF alone was accepted for CR LF (--line-ends any)\n");
  const std::size_t failed = prepared.size() - passed;
  report(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
  return failed == 0 ? 0 : 1;
}

int ExportCases(const Options& options, const std::vector<Case>& cases, const Writer& report,
                const Writer& problem) {
  std::error_code error;
  std::filesystem::create_directories(options.exportDirectory, error);
  if (error) {
    problem("prumer-check: cannot make the folder '" + options.exportDirectory.string() + "': " +
            error.message() + "\n");
    return 2;
  }
  for (const Case& c : cases) {
    const std::filesystem::path stem = options.exportDirectory / c.name;
    for (const auto& [extension, bytes] :
         {std::pair{".in", c.input}, std::pair{".ans", Expect(c.input).standardOutput}}) {
      std::filesystem::path file = stem;
      file += extension;
      if (!WriteFile(file, bytes)) {
        problem("prumer-check: cannot write '" + file.string() + "'\n");
        return 2;
      }
    }
  }
  report(std::to_string(cases.size()) + " cases written to " + options.exportDirectory.string() + "\n");
  return 0;
}

int ValidateOutput(const Options& options, const std::string& output, const Writer& problem) {
  const std::optional<std::string> input = ReadFile(options.validateInput);
  const std::optional<std::string> answer = ReadFile(options.validateAnswer);
  for (const auto& [file, bytes] : {std::pair{&options.validateInput, &input},
                                    std::pair{&options.validateAnswer, &answer}}) {
    if (!bytes->has_value()) {
      problem("prumer-check: cannot read '" + file->string() + "'\n");
      return 2;
    }
  }
  // The judge's answer is prumer's standard output; a judging system gives
  // neither the exit status nor standard error.
  Expectation expectation;
  expectation.standardOutput = *answer;
  process::RunResult run;
  run.ending = process::Ending::Exited;
  run.standardOutput = output;
  JudgeSettings settings;
  settings.lineEnds = options.lineEnds;
  const Judgement judgement = Judge(expectation, run, settings);
  const std::filesystem::path message = options.feedbackDirectory / "judgemessage.txt";
  if (!WriteFile(message, ResultLines(options.validateInput.stem().string(), judgement))) {
    problem("prumer-check: cannot write '" + message.string() + "'\n");
    return 2;
  }
  return judgement.passed ? Accepted : Rejected;
}

int ListCases(const std::vector<Case>& cases, const Writer& report) {
  for (const Case& c : cases) report(c.name + "\n");
  return 0;
}

}  // namespace prumer::check
