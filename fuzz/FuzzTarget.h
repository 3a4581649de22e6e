// What every fuzz target shares: the entry function that libFuzzer and the replay runner call, and a private
// folder for targets whose reader takes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Reads one input through the target's reader; returns 0 as libFuzzer asks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// A folder of this process's own under the temporary folder, removed when the process ends.
const std::filesystem::path& WorkFolder();

// Writes the input to a file of that name in the work folder and returns its path.
std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
