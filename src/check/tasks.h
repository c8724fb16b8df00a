// prumer-check's tasks: checking a command on the cases, exporting them,
// validating one output, listing them.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "check/cases.h"
#include "check/options.h"

namespace prumer::check {

// Where the report's lines go, each ending with LF.
using Writer = std::function<void(std::string_view)>;

// The cases the options ask for: the built-in set unless left out, each
// folder's, the generated ones, then only those selected by name. Throws
// UsageError for a name no case has, std::runtime_error for a folder that
// cannot be read.
std::vector<Case> SelectCases(const Options& options);

// Exit status of each task; a command that cannot be started, or a folder or
// file that cannot be used, is said in one line to `problem` and gives 2.
int CheckCommand(const Options& options, const std::vector<Case>& cases, const Writer& report,
                 const Writer& problem);
int ExportCases(const Options& options, const std::vector<Case>& cases, const Writer& report,
                const Writer& problem);
// `output` is what the judged program wrote; 42 accepted, 43 not.
inline constexpr int Accepted = 42;
inline constexpr int Rejected = 43;
int ValidateOutput(const Options& options, const std::string& output, const Writer& problem);
int ListCases(const std::vector<Case>& cases, const Writer& report);

// The lines of one case's result: "PASS name", or "FAIL name: reason",
// and the lines of its details.
std::string ResultLines(const std::string& name, const Judgement& judgement);

}  // namespace prumer::check
