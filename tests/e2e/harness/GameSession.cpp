/*
 * Starts the game binary as a child process on the session's virtual display and drives it with
 * xdotool input, console commands and window captures. Launch picks the built binary or a copy of
 * it beside crafted data, sets an environment without sound, and sends the game's output to a log
 * file that Log and WaitForLog read. WaitForWindow has to run first: it records the window id that
 * Capture, ToWindow, MoveMouse and Close use, and Capture fails while that id is zero. Every wait
 * multiplies its seconds by TimeScale, and Close kills the process if it outlives its timeout.
 */
#include "GameSession.h"
#include "support/TestPaths.h"

#include "render/Image.h"
#include "support/AudioCapture.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The logical screen the game draws; ToWindow maps points of it onto the window's real size.
constexpr int kLogicalWidth = 1024;
constexpr int kLogicalHeight = 768;
// A picture is still when this many captures in a row, an interval apart,
// are equal: long enough to see through a slow frame in the middle of a fade.
constexpr auto kStillInterval = std::chrono::milliseconds(200);
constexpr int kStillCaptures = 3;

// The binary in the build folder; GameWithData copies it elsewhere when a session uses crafted
// data.
const std::string kBuiltGame = std::string(TEST_BINARY_DIR) + "/bin/dunhaven";

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pictures of different sizes are never the same; otherwise every byte must match.
bool SamePixels(const Image& a, const Image& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelBytes() == b.PixelBytes() &&
           std::memcmp(a.Pixels(), b.Pixels(), a.PixelBytes()) == 0;
}

// Every pixel the same: the game has not drawn its first screen yet.
bool IsBlank(const Image& picture) {
    // Each byte is compared with the same channel of the first pixel (i % 4), so four bytes per
    // pixel are assumed and the loop starts after that first pixel; a picture with no bytes counts
    // as blank.
    const size_t bytes = picture.PixelBytes();
    for (size_t i = 4; i < bytes; ++i) {
        if (picture.Pixels()[i] != picture.Pixels()[i % 4]) {
            return false;
        }
    }
    return true;
}

// A copy of the built game in a folder of its own with the data beside it:
// the game reads its data from the folder its binary lies in.
std::string GameWithData(const std::string& dataFolder) {
    // The folder is fixed inside the test's temporary folder, so overwrite_existing lets a later
    // session copy over an earlier one; these overloads throw std::filesystem::filesystem_error
    // when a copy fails.
    const fs::path folder = fs::path(testing_support::TestTempDir()) / "game";
    fs::create_directories(folder);
    fs::copy(dataFolder, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(kBuiltGame, folder / "dunhaven", fs::copy_options::overwrite_existing);
    return (folder / "dunhaven").string();
}

} // namespace

// Only a build that defines __SANITIZE_ADDRESS__ gets the factor 4; every wait in the session and
// in its callers scales by it.
double GameSession::TimeScale() {
#if defined(__SANITIZE_ADDRESS__)
    return 4.0;
#else
    return 1.0;
#endif
}

GameSession::GameSession(const std::string& dataFolder) : GameSession(dataFolder, {}) {}

GameSession::GameSession(const std::string& dataFolder,
                         const std::map<std::string, std::string>& environment) {
    Launch(dataFolder, environment);
}

GameSession::GameSession(WithWindowManager) {
    // When the display is not ready, Launch records that problem instead; a window manager that
    // does not start stops the session before the game is launched.
    if (display.Ready() && !display.StartWindowManager()) {
        problem = display.Problem();
        return;
    }
    Launch("", {});
}

GameSession::GameSession(OnBareScreen screen) : display(screen.width, screen.height) {
    Launch("", {});
}

void GameSession::Launch(const std::string& dataFolder, const std::map<std::string, std::string>& environment) {
    if (!display.Ready()) {
        problem = display.Problem();
        return;
    }
    // An empty folder name means the binary in the build folder with the data beside it.
    const std::string program = dataFolder.empty() ? kBuiltGame : GameWithData(dataFolder);
    logPath = testing_support::TestTempDir() + "/game.log";
    // Sound goes nowhere: a test machine has no sound card to rely on.
    std::map<std::string, std::string> variables = {{"DISPLAY", display.Name()},
                                                    {"ALSOFT_DRIVERS", "null"},
                                                    {"DUNHAVEN_HOLD_EFFECTS", "1"},
                                                    {"SDL_AUDIODRIVER", "dummy"}};
    // The caller's variables replace defaults of the same name, e.g. ALSOFT_DRIVERS=wave from
    // HeardInto replaces "null".
    for (const auto& [key, value] : environment) {
        variables[key] = value;
    }
    game = std::make_unique<ChildProcess>(std::vector<std::string>{program}, variables, logPath);
    // A game that did not start stays non-null but not Started; WaitForWindow, Close and
    // WaitForExit check that and answer false or 127.
    if (!game->Started()) {
        problem = "the game " + program + " could not be started";
    }
}

GameSession::~GameSession() = default;

bool GameSession::WaitForWindow(double seconds) {
    if (!game || !game->Started()) {
        return false;
    }
    // A zero id means no window appeared in the scaled time.
    window = display.WaitForWindow(game->Pid(), seconds * TimeScale());
    if (!window) {
        problem = "no game window appeared; the game's log:\n" + Log();
        return false;
    }
    // Without a window manager nobody gives a new window the focus; a
    // player's desktop does, so the session does too.
    display.Focus(window);
    return true;
}

std::string GameSession::Log() const {
    return testing_support::ReadFile(logPath);
}

bool GameSession::WaitForLog(const std::string& fragment, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    // The whole log is read on each pass, so a fragment written before the call also counts; the
    // file is polled every 20 ms, and with TimeScale 4 a 15-second wait lasts up to 60 seconds.
    while (Log().find(fragment) == std::string::npos) {
        if (SecondsSince(start) > seconds * TimeScale()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool GameSession::Capture(Image& out) {
    return window && display.Capture(window, out);
}

bool GameSession::WaitForStillPicture(Image& out, double seconds, bool allowBlank) {
    const auto start = std::chrono::steady_clock::now();
    Image previous;
    bool havePrevious = false;
    int sameInARow = 0;
    while (SecondsSince(start) <= seconds * TimeScale()) {
        // A window that a window manager is still moving or resizing cannot
        // be read for a moment; only one that stays unreadable fails.
        if (!Capture(out)) {
            if (!window) {
                return false;
            }
            // A failed capture starts the count over, so the equal pictures must come from
            // successive readable captures.
            havePrevious = false;
            sameInARow = 0;
            std::this_thread::sleep_for(kStillInterval);
            continue;
        }
        // A blank capture never counts as a match unless allowBlank is set, so the black screen
        // before the first one keeps the loop going.
        const bool same = havePrevious && SamePixels(previous, out) && (allowBlank || !IsBlank(out));
        sameInARow = same ? sameInARow + 1 : 0;
        // sameInARow counts matches with the previous capture, so two matches mean three equal
        // pictures: captures at 0, 200 and 400 ms that are all equal return at the third.
        if (sameInARow + 1 >= kStillCaptures) {
            return true;
        }
        // previous is sized anew from each capture, so a window that changes size is compared at
        // its new size.
        previous.Create(out.Width(), out.Height());
        std::memcpy(previous.Pixels(), out.Pixels(), out.PixelBytes());
        havePrevious = true;
        std::this_thread::sleep_for(kStillInterval);
    }
    // On timeout out holds the last capture taken.
    return false;
}

bool GameSession::WaitForChangedStillPicture(const Image& before, Image& out, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (SecondsSince(start) <= seconds * TimeScale()) {
        if (!Capture(out)) {
            if (!window) {
                return false;
            }
            std::this_thread::sleep_for(kStillInterval);
            continue;
        }
        if (!SamePixels(before, out)) {
            // The still wait starts with the full seconds again, so the whole call can take up to
            // about twice the scaled time.
            return WaitForStillPicture(out, seconds);
        }
        std::this_thread::sleep_for(kStillInterval);
    }
    return false;
}

void GameSession::ToWindow(int& x, int& y) {
    // The window shows the logical screen scaled to fit, centred.
    const WindowSize size = display.SizeOf(window);
    // Example: a 1280 x 768 window gives scale min(1.25, 1) = 1 and a left margin of 128, so
    // logical x 100 becomes 228; a 2048 x 1536 window gives scale 2 and no margin, so (100, 50)
    // becomes (200, 100). A zero size leaves the point unchanged.
    const double scale = std::min(double(size.width) / kLogicalWidth, double(size.height) / kLogicalHeight);
    if (scale <= 0.0) {
        return;
    }
    x = static_cast<int>((size.width - kLogicalWidth * scale) / 2 + x * scale);
    y = static_cast<int>((size.height - kLogicalHeight * scale) / 2 + y * scale);
}

bool GameSession::MoveMouse(int x, int y) {
    ToWindow(x, y);
    // --sync makes xdotool wait until the pointer has really moved, so the click that follows
    // lands there.
    return display.Xdotool(
        {"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y)});
}

bool GameSession::Click(int x, int y, int button) {
    // The click goes where the pointer is, so it is sent only after the move succeeded.
    return MoveMouse(x, y) && display.Xdotool({"click", std::to_string(button)});
}

bool GameSession::Key(const std::string& keys) {
    return display.Xdotool({"key", "--delay", "30", keys});
}

bool GameSession::Type(const std::string& text) {
    return display.Xdotool({"type", "--delay", "30", text});
}

bool GameSession::Console(const std::string& command) {
    // The grave key opens and closes the console; the steps stop at the first failure, which can
    // leave the console open.
    return Key("grave") && Type(command) && Key("Return") && Key("grave");
}

int GameSession::Close(double seconds) {
    if (!game || !game->Started()) {
        // 127 stands for a game that never started.
        return 127;
    }
    if (window) {
        display.RequestClose(window);
    }
    // When the game outlives the timeout it is killed, yet the status returned stays
    // kStillRunning.
    const int status = game->WaitForExit(seconds * TimeScale());
    if (status == kStillRunning) {
        game->Kill();
    }
    return status;
}

int GameSession::WaitForExit(double seconds) {
    // Unlike Close, nothing is killed when the time runs out.
    return game && game->Started() ? game->WaitForExit(seconds * TimeScale()) : 127;
}

std::map<std::string, std::string> GameSession::HeardInto(const std::string& file) {
    const std::string config = file + ".conf";
    // The OpenAL Soft configuration lies beside the WAV file as file + ".conf" and is named by
    // ALSOFT_CONF.
    std::ofstream(config) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                          << "frequency = " << testing_support::kCaptureRate << "\n[wave]\nfile = " << file << "\n";
    return {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", config}};
}

double GameSession::SecondsHeard(const std::string& file) {
    // Stereo 16-bit frames; the header's few dozen bytes are well below a
    // millisecond and are not worth parsing a file still being written.
    constexpr double kBytesPerSecond = 4.0 * testing_support::kCaptureRate;
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    // The size is divided by four bytes per frame times the capture rate; a missing file reads as
    // 0 seconds.
    return error ? 0.0 : double(bytes) / kBytesPerSecond;
}

std::string GameSession::FindSaveFile(const std::string& name) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::error_code error;
    if (!dataHome || !fs::is_directory(dataHome, error)) {
        return "";
    }
    // The first file of that name the walk meets is returned; the walk's order is not specified,
    // so with two files of one name in different folders either may come back.
    for (const auto& entry : fs::recursive_directory_iterator(dataHome, error)) {
        if (entry.is_regular_file(error) && entry.path().filename() == name) {
            return entry.path().string();
        }
    }
    return "";
}
