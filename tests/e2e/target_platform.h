// What the end-to-end expectations owe to the platform the program was built
// for: its module name, the system error codes that broken descriptors
// produce and what stands between it and a terminal. PRUMER_TARGET selects
// the set ("linux" unless set to "windows").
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
};

inline const TargetPlatform& Target() {
  static const TargetPlatform linuxTarget{.moduleName = "prumer",
                                          .diskFullMessage = "I/O error 112",
                                          .closedOutputMessage = "I/O error 105",
                                          .closedInputMessage = "I/O error 6",
                                          .accessDeniedMessage = "File access denied",
                                          .directoryInputMessage = "I/O error 1",
                                          .readerGoneMessage = "I/O error 232",
                                          .windowsConsole = false};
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
                                            .windowsConsole = true};
  const char* target = std::getenv("PRUMER_TARGET");
  return target != nullptr && std::string_view(target) == "windows" ? windowsTarget : linuxTarget;
}

// Under a launcher the binary is not the host's own, so its offsets cannot be
// looked up with the host's tools.
inline bool RunsThroughLauncher() {
  const char* launcher = std::getenv("PRUMER_LAUNCHER");
  return launcher != nullptr && *launcher != '\0';
}

}  // namespace e2e
