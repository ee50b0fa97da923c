/*
 * Installs the build into a temporary prefix before each test, then uses that copy as an outsider
 * would: through its CMake package, its pkg-config modules, its Python module and its player. The
 * host programs are the README's own code blocks, so a README that no longer builds or runs fails
 * here. Commands go through one helper that expects exit status 0, and playback is judged by what
 * the program prints or by the sound it records.
 */
#include "support/files.h"
#include "support/program.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

/// The first block of code in that language.
std::string readme_snippet(const std::string& language) {
    const std::string readme = test::read_file(test::source_dir() / "README.md");
    // The newline ends the language name, so asking for "c" does not stop at a block marked "cpp".
    const std::string fence = "```" + language + '\n';
    const std::size_t start = readme.find(fence);
    if (start == std::string::npos) throw std::runtime_error("the README has no " + language);
    const std::string rest = readme.substr(start + fence.size());
    // Without a closing fence, find gives npos and the snippet runs to the end of the README.
    return rest.substr(0, rest.find("```"));
}

/// An installation in a folder that the build knows nothing of.
struct installed : testing::Test {
    void SetUp() override { run({VELMORA_CMAKE, "--install", test::build_dir(), "--prefix", prefix}); }

    // A failed command is a non-fatal failure: the test goes on and the caller still gets the
    // result. The caller's environment entries come after the fixed ones.
    static test::program_result run(std::vector<std::string> command, std::vector<std::string> environment = {}) {
        environment.insert(environment.begin(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy"});
        const test::program_result result = test::run_program(command, environment);
        EXPECT_EQ(result.status, 0) << testing::PrintToString(command) << '\n' << result.out << result.err;
        return result;
    }

    /// The document's second image is missing, which the player says when it gets there.
    void expect_plays(std::vector<std::string> host, const std::vector<std::string>& environment = {}) const {
        // The brush comes first, so a message about the image shows that playback moved past the
        // first item.
        host.push_back(folder.write("show.smil", R"(<smil><body>
            <brush color="red" dur="0.1s"/> <img src="reached.png" dur="0.1s"/> </body></smil>)"));
        const test::program_result result = run(host, environment);
        EXPECT_THAT(result.out + result.err, HasSubstr("reached.png"));
    }

    // The order of these three matters, since each path is initialised from the member above it.
    const test::temp_folder folder;
    const fs::path prefix = folder.path() / "prefix";
    const fs::path libdir = prefix / VELMORA_LIBDIR;
};

TEST_F(installed, package_builds_the_readmes_host) {
    folder.write("host/host.cpp", readme_snippet("cpp"));
    // The README's block is only a fragment, so the lines that a top-level project needs go before
    // it.
    folder.write("host/CMakeLists.txt",
                 "cmake_minimum_required(VERSION 3.25)\nproject(host CXX)\n" + readme_snippet("cmake"));
    const fs::path build = folder.path() / "host/build";
    run({VELMORA_CMAKE, "-G", "Ninja", "-S", folder.path() / "host", "-B", build,
         "-DCMAKE_PREFIX_PATH=" + prefix.string(), std::string("-DCMAKE_CXX_COMPILER=") + VELMORA_CXX});
    run({VELMORA_CMAKE, "--build", build});
    // No library path is needed here, because CMake records the library's folder in programs it
    // links in a build tree.
    expect_plays({build / "host"});
}

TEST_F(installed, pkg_config_modules_build_the_readmes_host) {
    const fs::path host = folder.path() / "host";
    // The shell takes the arguments after the script as $0, $1 and $2: compiler, source and
    // output. The pkg-config call stays unquoted so that its output splits into separate flags.
    run({"sh", "-c", "$0 -std=c++20 $1 -o $2 $(pkg-config --cflags --libs velmora_cocoa velmora_ffmpeg velmora_sdl)",
         VELMORA_CXX, folder.write("host.cpp", readme_snippet("cpp")), host},
        {"PKG_CONFIG_PATH=" + (libdir / "pkgconfig").string()});
    expect_plays({host}, {"LD_LIBRARY_PATH=" + libdir.string()});
    // The brackets make the match exact: a name such as libvelmora.so.2.1 would not pass.
    EXPECT_THAT(run({"readelf", "--dynamic", host}).out, HasSubstr("[libvelmora.so.2]"));
}

/// The frames of 16-bit stereo sound.
std::vector<std::int16_t> samples_of(const std::string& bytes) {
    // The division drops an odd last byte: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

/// The sound from its first audible frame to its last.
std::vector<std::int16_t> audible_part(std::vector<std::int16_t> samples) {
    // Looks at a whole frame, left and right, so a frame with one silent channel counts as
    // audible. For example, 0 0 5 0 0 7 0 0 becomes 5 0 0 7.
    const auto silent = [&](std::size_t at) { return samples[at] == 0 && samples[at + 1] == 0; };
    while (samples.size() >= 2 && silent(samples.size() - 2)) samples.resize(samples.size() - 2);
    std::size_t first = 0;
    while (first < samples.size() && silent(first)) first += 2;
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(first));
    return samples;
}

TEST_F(installed, readmes_host_plays_its_last_sound_to_its_end) {
    const fs::path host = folder.path() / "host";
    run({"sh", "-c", "$0 -std=c++20 $1 -o $2 $(pkg-config --cflags --libs velmora_cocoa velmora_ffmpeg velmora_sdl)",
         VELMORA_CXX, folder.write("host.cpp", readme_snippet("cpp")), host},
        {"PKG_CONFIG_PATH=" + (libdir / "pkgconfig").string()});
    const fs::path noise = folder.path() / "noise.wav";
    run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "anoisesrc=color=pink:seed=1:d=0.5", "-ac", "2",
         "-ar", "44100", noise});
    // Opened ahead, behind a brush, the sound is ready to begin on time.
    const fs::path document =
        folder.write("sound.smil", "<smil><body><seq><brush color='red' dur='0.1s'/><audio src='noise.wav'/></seq>"
                                   "</body></smil>");
    const fs::path recording = folder.path() / "recording";
    // The disk driver writes the played samples to a file instead of a device. Its entry follows
    // the dummy driver that run() puts first.
    run({host, document}, {"LD_LIBRARY_PATH=" + libdir.string(), "SDL_AUDIODRIVER=disk",
                           "SDL_DISKAUDIOFILE=" + recording.string(), "SDL_DISKAUDIODELAY"});
    const std::string decoded = run({"ffmpeg", "-nostdin", "-v", "error", "-i", noise, "-f", "s16le", "-"}).out;
    // The recording may hold silence around the sound, as while the brush shows. Both sides are
    // trimmed alike, so silent frames at the ends of the noise itself do not count as a
    // difference.
    const std::vector<std::int16_t> heard = audible_part(samples_of(test::read_file(recording)));
    const std::vector<std::int16_t> whole = audible_part(samples_of(decoded));
    EXPECT_EQ(heard.size(), whole.size());
    EXPECT_TRUE(heard == whole);
}

TEST_F(installed, module_runs_the_readmes_python_program) {
    expect_plays({VELMORA_PYTHON, folder.write("host.py", readme_snippet("python"))},
                 {"PYTHONPATH=" + (libdir / "velmora/python").string()});
}

TEST_F(installed, player_finds_its_python_engine) {
    const fs::path plugin = folder.write("plugins/pyvxplugin_hello.py", "def initialize(*_): print('hello')\n");
    const fs::path document = folder.write("empty.smil", R"(<smil><body dur="0.01s"/></smil>)");
    // No library or module path is passed, so the player has to find its engine from where it is
    // installed. The output must match in full, so any extra line fails.
    EXPECT_EQ(run({prefix / "bin/velmora-play", "--gui", "none", "--plugins", plugin.parent_path(), document}).out,
              "hello\n");
}

}  // namespace
}  // namespace velmora
