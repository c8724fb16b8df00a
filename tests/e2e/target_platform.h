// What the end-to-end expectations owe to the platform the program was built
// for: its module name, the system error codes that broken descriptors
// produce, what stands between it and a terminal and how its offsets are
// looked up. PRUMER_TARGET selects the set ("linux" unless set to "windows",
// the 32-bit program under Wine).
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace e2e {

struct TargetPlatform {
  std::string moduleName;
  // Messages of the failed reads and writes that the broken-descriptor runs meet.
  std::string diskFullMessage;
  std::string closedOutputMessage;
  std::string closedInputMessage;
  std::string accessDeniedMessage;
  std::string directoryInputMessage;
  std::string readerGoneMessage;
  // A terminal reaches the program through a Windows console (Wine's), which
  // reads and draws the terminal itself.
  bool windowsConsole;
  // The program runs on our Linux platform layer, whose handling of
  // descriptor modes and resource limits the stream-fault runs check.
  bool linuxLayer;
  // Prefix of the binutils that read the program's format; empty for the
  // host's own. A Windows image reports offsets from its image base.
  std::string binutilsPrefix;
};

inline const TargetPlatform& Target() {
  static const TargetPlatform linuxTarget{.moduleName = "prumer",
                                          .diskFullMessage = "I/O error 112",
                                          .closedOutputMessage = "I/O error 105",
                                          .closedInputMessage = "I/O error 6",
                                          .accessDeniedMessage = "File access denied",
                                          .directoryInputMessage = "I/O error 1",
                                          .readerGoneMessage = "I/O error 232",
                                          .windowsConsole = false,
                                          .linuxLayer = true,
                                          .binutilsPrefix = ""};
  // As Wine gives them: a closed descriptor becomes a handle whose use
  // fails, and a descriptor opened for reading only an invalid handle for
  // writing.
  static const TargetPlatform windowsTarget{.moduleName = "prumer.exe",
                                            .diskFullMessage = "I/O error 112",
                                            .closedOutputMessage = "I/O error 6",
                                            .closedInputMessage = "I/O error 1",
                                            .accessDeniedMessage = "I/O error 6",
                                            .directoryInputMessage = "I/O error 1",
                                            .readerGoneMessage = "I/O error 233",
                                            .windowsConsole = true,
                                            .linuxLayer = false,
                                            .binutilsPrefix = "i686-w64-mingw32-"};
  const char* target = std::getenv("PRUMER_TARGET");
  return target != nullptr && std::string_view(target) == "windows" ? windowsTarget : linuxTarget;
}

}  // namespace e2e
