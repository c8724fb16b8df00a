// The cases a student's program is run on: a built-in set that goes through
// every rule of the dialogue, generated ones reproducible from a seed, and a
// teacher's own files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace prumer::check {

struct Case {
  // Says what the case checks; a file name's stem for a teacher's own.
  std::string name;
  std::string input;
};

std::vector<Case> BuiltInCases();

// `count` cases made from `seed` by the program's own generator, the same on
// every system and with every compiler.
std::vector<Case> RandomCases(std::uint64_t count, std::uint64_t seed);

// Every `*.in` in `directory`, in name order, named by its stem. Throws
// std::runtime_error, saying which, when the directory or a file cannot be read.
std::vector<Case> CasesFromDirectory(const std::filesystem::path& directory);

}  // namespace prumer::check
