// What the end-to-end expectations owe to the platform the program was built
// for: its module name, the system error codes that broken descriptors
// produce, what stands between it and a terminal and how its offsets are
// looked up. PRUMER_TARGET selects the set ("linux" unless set to "windows",
// the 32-bit program under Wine, or "node", the WebAssembly program's
// prumer.js under Node.js).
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
  // The program meets the system's descriptors itself, through our Linux
  // platform layer or the Node.js host, whose handling of descriptor modes
  // and resource limits the stream-fault runs check.
  bool systemDescriptors;
  // Why a closed standard stream cannot reach the program, when it cannot.
  std::string closedStreamsReplaced;
  // Prefix of the binutils that read the program's format; empty for the
  // host's own. A Windows image reports offsets from its image base.
  std::string binutilsPrefix;
  // The addr2line that reads the program's debug information.
  std::string addr2line;
  // The file beside the program that holds its debug information, empty when
  // the program holds it. A WebAssembly module's offsets count from its code
  // section, as its debug information does: they are looked up as they are.
  std::string separateDebugInformation;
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
                                          .systemDescriptors = true,
                                          .closedStreamsReplaced = "",
                                          .binutilsPrefix = "",
                                          .addr2line = "addr2line",
                                          .separateDebugInformation = ""};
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
                                            .systemDescriptors = false,
                                            .closedStreamsReplaced = "",
                                            .binutilsPrefix = "i686-w64-mingw32-",
                                            .addr2line = "i686-w64-mingw32-addr2line",
                                            .separateDebugInformation = ""};
  // The Node.js host maps the system's errors as the Linux layer does, and
  // would meet a closed stream as it does.
  static const TargetPlatform nodeTarget = [] {
    TargetPlatform node = linuxTarget;
    node.moduleName = "prumer.wasm";
    node.closedStreamsReplaced =
        "Node.js opens /dev/null in place of a closed standard stream before the program starts";
    node.addr2line = "llvm-addr2line-14";
    node.separateDebugInformation = "prumer.debug.wasm";
    return node;
  }();
  const char* target = std::getenv("PRUMER_TARGET");
  const std::string_view name = target != nullptr ? target : "linux";
  if (name == "windows") return windowsTarget;
  if (name == "node") return nodeTarget;
  return linuxTarget;
}

}  // namespace e2e
