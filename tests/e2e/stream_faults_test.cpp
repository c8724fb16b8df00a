// Faults that real pipelines and machines produce: descriptors shared in
// non-blocking mode with a reader or writer slower than the program, an input
// file shared with the command that reads after it, and a file-size limit
// reached while writing. Nothing may be lost, and a run that cannot go on
// ends with the program's own report.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/report_form.h"
#include "e2e/run_program.h"
#include "e2e/target_platform.h"
#include "e2e/worked_example.h"

namespace e2e {
namespace {

// A run of `count` equal numbers: its whole input and its whole output.
struct Session {
  std::string input;
  std::string output;
};

Session SameNumbers(int count) {
  Session session{std::to_string(count) + "\n", "Zadej pocet: Zadej cisla\r\nVektor\r\n"};
  for (int i = 0; i < count; ++i) {
    session.input += "123456\n";
    session.output += "123456, ";
  }
  session.input += "\n";
  session.output += "\r\nPrumer je: 123456.00\r\n";
  return session;
}

// More than a pipe holds (64 KiB), so a slow reader leaves the program facing
// a full pipe many times over.
const Session& LongListing() {
  static const Session session = SameNumbers(45000);
  return session;
}

struct PipeEnds {
  UniqueFd read, write;
};

PipeEnds MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) FailSystemCall("pipe2");
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// What `from` delivers until `size` bytes have come or it ends; each read
// takes at most `piece` bytes, after `pause`. A patience that runs out first
// fails the test.
std::string ReadFrom(int from, std::size_t size, std::size_t piece = 4096,
                     std::chrono::milliseconds pause = 0ms) {
  const WaitTimer timer;
  const Clock::time_point deadline = Clock::now() + Patience();
  std::string got;
  std::string block(piece, '\0');
  while (got.size() < size) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watched{from, POLLIN, 0};
    if (left <= 0 || poll(&watched, 1, static_cast<int>(left)) <= 0) {
      ADD_FAILURE() << "no more than " << got.size() << " of " << size
                    << " bytes came within the patience (" << Patience().count() / 1000 << " s)";
      return got;
    }
    std::this_thread::sleep_for(pause);
    const ssize_t count = read(from, block.data(), std::min(piece, size - got.size()));
    if (count <= 0) break;
    got.append(block, 0, static_cast<std::size_t>(count));
  }
  timer.Done();
  return got;
}

// Checks `holds` every millisecond until it is true; a patience that runs
// out first fails the test, saying `what` never came.
template <typename Condition>
void AwaitCondition(std::string_view what, Condition holds) {
  const WaitTimer timer;
  const Clock::time_point deadline = Clock::now() + Patience();
  while (!holds()) {
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << what << " did not come within the patience (" << Patience().count() / 1000
                    << " s)";
      return;
    }
    std::this_thread::sleep_for(1ms);
  }
  timer.Done();
}

// The bytes waiting to be read from the pipe or terminal that `fd` is an end of.
int BytesWaiting(int fd) {
  int count;
  if (ioctl(fd, FIONREAD, &count) != 0) FailSystemCall("ioctl FIONREAD");
  return count;
}

// The process's state: 'R' running, 'S' asleep, as in a wait for input, 'Z'
// ended; 'X' once it is gone.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state follows the command name, whose parentheses may enclose any byte.
  const std::size_t nameEnd = line.rfind(')');
  return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? 'X' : line[nameEnd + 2];
}

// Waits until the program has taken everything written to its input, `fd`
// an end of it, and sleeps waiting for more: the next line then finds it
// facing an empty stream.
void AwaitInputTaken(const RunningProgram& program, int fd) {
  AwaitCondition("the program's sleep, its input all taken", [&] {
    return BytesWaiting(fd) == 0 && ProcessState(program.Pid()) != 'R';
  });
}

void WriteAll(int to, std::string_view bytes) {
  if (write(to, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    FailSystemCall("write");
}

class StreamFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Target().systemDescriptors)
      GTEST_SKIP() << "descriptor modes and resource limits are Wine's concern, not the program's";
  }
};

// Standard output shared with a program that set O_NONBLOCK: the pipe is
// full long before the reader, pausing before each piece, has taken it all.
TEST_F(StreamFaults, NonBlockingOutputPipeWithASlowReader) {
  const TemporaryFile input(LongListing().input);
  const UniqueFd inputFd = input.Open(O_RDONLY);
  PipeEnds output = MakePipe();
  detail::SetNonBlocking(output.write.Get());
  RunningProgram program(
      {.input = Stream::Descriptor(inputFd.Get()), .output = Stream::Descriptor(output.write.Get())});
  output.write.Reset();

  // The reader starts once the pipe has no room for another of the
  // program's blocks, or the program has ended without filling it.
  constexpr int OutputBlockSize = 128;
  const int capacity = fcntl(output.read.Get(), F_GETPIPE_SZ);
  if (capacity < 0) FailSystemCall("fcntl F_GETPIPE_SZ");
  AwaitCondition("a full output pipe or the program's end", [&] {
    return BytesWaiting(output.read.Get()) + OutputBlockSize > capacity ||
           ProcessState(program.Pid()) == 'Z';
  });
  const std::string got = ReadFrom(output.read.Get(), LongListing().output.size() + 1, 16384, 2ms);
  const Outcome outcome = program.Finish();
  EXPECT_TRUE(got == LongListing().output) << got.size() << " bytes, not the whole listing";
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

// Standard input a non-blocking pipe on which nothing has come yet: the
// program waits for each line as it would on a blocking one.
TEST_F(StreamFaults, NonBlockingInputPipeWithASlowWriter) {
  PipeEnds input = MakePipe();
  detail::SetNonBlocking(input.read.Get());
  RunningProgram program({.input = Stream::Descriptor(input.read.Get())});
  input.read.Reset();

  for (const std::string_view line : {"3\n", "4\n", "8\n", "16\n", "\n"}) {
    AwaitInputTaken(program, input.write.Get());
    WriteAll(input.write.Get(), line);
  }
  input.write.Reset();
  const Outcome outcome = program.Finish();
  EXPECT_EQ(outcome.output, WorkedExampleOutput);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

// A terminal in non-blocking mode, the user typing after each prompt.
TEST_F(StreamFaults, NonBlockingTerminal) {
  UniqueFd master, slave;
  OpenRawTerminal(master, slave);
  detail::SetNonBlocking(slave.Get());

  RunningProgram program(
      {.input = Stream::Descriptor(slave.Get()), .output = Stream::Descriptor(slave.Get())});
  const std::string prompt = "Zadej pocet: ";
  std::string seen = ReadFrom(master.Get(), prompt.size());
  EXPECT_EQ(seen, prompt);
  for (const std::string_view line : {"3\n", "4\n", "8\n", "16\n", "\n"}) {
    AwaitInputTaken(program, slave.Get());
    WriteAll(master.Get(), line);
  }
  seen += ReadFrom(master.Get(), WorkedExampleOutput.size() - seen.size());
  const Outcome outcome = program.Finish();
  EXPECT_EQ(seen, WorkedExampleOutput);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

// Standard input a file shared with the command that reads after the
// program, as in `{ prumer; cat; } < file`: the statement that reads a bad
// word skips the rest of its line before its check raises the failure, so
// the line is gone from the file even where it runs past the program's
// 128-byte input block; here the block after it takes the rest of the file.
struct BadLineCase {
  const char* name;
  // The lines before the bad word's.
  std::string before;
  // What the dialogue wrote before the failed statement.
  std::string output;

  friend void PrintTo(const BadLineCase& which, std::ostream* out) { *out << which.name; }
};

class SharedInputFile : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(SharedInputFile, LosesTheBadWordsWholeLine) {
  const std::string content = GetParam().before + "abc" + std::string(200, ' ') + "\nNEXT\n";
  const TemporaryFile file(content);
  const UniqueFd input = file.Open(O_RDONLY);
  const Outcome outcome = RunToEnd("", {.input = Stream::Descriptor(input.Get())});
  EXPECT_EQ(outcome.output, GetParam().output);
  EXPECT_TRUE(IsReport(outcome.error, "Invalid numeric input"));
  EXPECT_EQ(outcome.ending, ExitedWith(1));
  const off_t offset = lseek(input.Get(), 0, SEEK_CUR);
  ASSERT_GE(offset, 0);
  EXPECT_EQ(content.substr(static_cast<std::size_t>(offset)), "") << "left to the next reader";
}

INSTANTIATE_TEST_SUITE_P(
    Statements, SharedInputFile,
    ::testing::Values(BadLineCase{"Count", "", "Zadej pocet: "},
                      BadLineCase{"Number", "1\n", "Zadej pocet: Zadej cisla\r\n"}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return info.param.name; });

// A file-size limit reached in the middle of a block (1000) and at a block's
// end (1024): the write fails with the system's code for a file too large,
// and the file holds exactly what fitted.
class FileSizeLimit : public StreamFaults, public ::testing::WithParamInterface<int> {};

TEST_P(FileSizeLimit, FailsTheWriteAndKeepsWhatFitted) {
  const Session session = SameNumbers(300);
  const TemporaryFile file;
  const UniqueFd output = file.Open(O_WRONLY | O_TRUNC);
  std::vector<std::string> command = {"prlimit", "--fsize=" + std::to_string(GetParam())};
  for (std::string& word : ProgramCommand()) command.push_back(std::move(word));

  const Outcome outcome =
      RunToEnd(session.input, {.output = Stream::Descriptor(output.Get())}, command);
  EXPECT_EQ(outcome.ending, ExitedWith(1));
  EXPECT_TRUE(IsReport(outcome.error, "I/O error 223"));
  EXPECT_EQ(file.Content(), session.output.substr(0, static_cast<std::size_t>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Limits, FileSizeLimit, ::testing::Values(1000, 1024));

}  // namespace
}  // namespace e2e
