// What the program writes on its terminal: what a user must know on every run, its debug output only when asked.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ProgramProcess.h"

using namespace program_testing;

namespace {

const std::string kTitle = "04829";

int Count(const std::vector<std::string>& lines, const std::string& part)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

struct Asked {
    const char* name;
    std::optional<std::string> variable;  // IM_DEBUG_OUTPUT, none when unset
    int frameRateLines;                   // the debug output's line at the end of a run
};

void PrintTo(const Asked& asked, std::ostream* out) { *out << asked.name; }

class Terminal : public ::testing::TestWithParam<Asked> {};

INSTANTIATE_TEST_SUITE_P(DebugOutput, Terminal,
                         ::testing::Values(Asked{"Unset", std::nullopt, 0}, Asked{"SetEmpty", "", 0},
                                           Asked{"SetToZero", "0", 0}, Asked{"Asked", "1", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(Terminal, TellsOfAMissingSoundDeviceAlwaysAndItsDebugOutputOnlyWhenAsked)
{
    PrivateXServer x;
    ASSERT_TRUE(x.Running()) << x.Failures();
    const std::string err = TempPath(std::string("terminal_") + GetParam().name);
    const std::string config = TempPath(std::string("terminal_alsa_") + GetParam().name);
    // Whatever the machine has, ALSA's default output names a card that does not exist.
    std::ofstream(config) << "pcm.!default { type hw card NoSuchCard }\n";
    struct Remove {
        std::vector<std::string> paths;
        ~Remove()
        {
            for (const auto& p : paths) std::filesystem::remove(p);
        }
    } remove{{err, config}};
    Process program({DOTDRAWING_PATH},
                    {{"DISPLAY", x.Display()}, {"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", config},
                     {"IM_DEBUG_OUTPUT", GetParam().variable}},
                    err);
    ASSERT_TRUE(x.WaitForWindow(program, kTitle));
    WaitUntil([&] { return Count(Lines(err), "No sound device") != 0; }, kPatience, std::chrono::milliseconds(20));
    // Closed as the system closes it: the renderer's frame rate is its last debug line.
    kill(program.Pid(), SIGTERM);
    ASSERT_TRUE(program.WaitEnd(kPatience)) << program.Describe();
    const auto lines = Lines(err);
    EXPECT_EQ(Count(lines, "No sound device"), 1) << program.Describe();
    EXPECT_EQ(Count(lines, "FPS: "), GetParam().frameRateLines) << program.Describe();
    if (GetParam().frameRateLines == 0) {
        EXPECT_EQ(lines.size(), 1u) << "nothing but what a user must know: " << program.Describe();
    }
}
