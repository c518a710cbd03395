/*
 * Turns the program's arguments into a filled CommandLine in two stages. The first walks the
 * arguments from left to right, converts numbers through small strict parsers and gathers
 * everything in a local copy. The second, run once the mode is settled, refuses options that do
 * not fit that mode or each other. The caller's object is written only on success or when help is
 * asked for, so a failed parse leaves it as it was. Nothing is printed here: the first trouble
 * found comes back as one message, and showing it is up to the caller.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "engine/core/TextEcho.h"

namespace pinfall {

// One string literal, so the pointer stays valid for the whole run and nobody frees it. The
// defaults it quotes, such as 70 for the sound and 60 for the music, are typed in by hand and must
// be changed together with the initialisers in CommandLine.
const char* CommandLine::Usage() {
    return "usage:\n"
           "  pinfall [--scene FILE] [--seed N] [--volume 0..100] [--music 0..100] [--overlay]\n"
           "          [--save FILE] [--record FILE] [--dump FILE]\n"
           "      open the window and play (the embedded alley unless --scene is given);\n"
           "      drag, WASD, the arrow keys or a gamepad's stick walk, F3 shows or hides the\n"
           "      statistics overlay, F11 full screen, Esc quits; --volume sets the sound\n"
           "      (default 70, 0 is silent), --music the music within it (default 60, 0 is\n"
           "      none), M mutes and unmutes both; the gear at the top right opens the\n"
           "      settings (volumes, quality, resume, quit); --save continues the game saved in "
           "FILE,\n"
           "      if there is one, and saves the progress there every 30 game seconds and at\n"
           "      quit; --record writes the play as a timeline for --headless --input, --dump\n"
           "      the scene at the end\n"
           "  pinfall --headless --seconds S [--seed N] [--input FILE] [--scene FILE] [--dump "
           "FILE]\n"
           "                     [--save FILE]\n"
           "      run S seconds of game time without a window, as fast as possible;\n"
           "      --input replays a pointer timeline (a window's --record without --seconds\n"
           "      plays its frames to the end), --dump writes the scene at the end\n"
           "      (a snapshot for inspection and tests, not a saved game); --save as above\n"
           "  pinfall --headless --autopilot --seconds S [--seed N] [--scene FILE] [--report "
           "FILE.json]\n"
           "                     [--plot FILE.png] [--soak] [--dump FILE] [--save FILE]\n"
           "      the game plays itself for S seconds and prints its balance report; --report\n"
           "      and --plot write it as JSON and as a picture; --soak checks every game minute\n"
           "      that money adds up and nothing is stuck or leaks, and fails if not\n"
           "  pinfall --autopilot [--scene FILE] [--seed N]\n"
           "      watch the game play itself in the window\n"
           "  pinfall --check-scene FILE\n"
           "      validate a scene file: prints ok (exit 0) or its problems (exit 2)\n"
           "  pinfall --screenshot FILE.png [--seconds S] [--input FILE] [--overlay] [--size WxH]\n"
           "          [--scene FILE] [--seed N] [--open-settings]\n"
           "      run S seconds (default 2), replaying --input if given, draw that moment into\n"
           "      a PNG and exit; --overlay draws the statistics overlay too, --open-settings\n"
           "      the settings panel open over it\n"
           "  pinfall --bench-render [--seconds S]\n"
           "      play the alley 150 game seconds untimed, then draw that moment for S\n"
           "      seconds and report drawing times\n"
           "  --quality auto|high|medium|low (window, --screenshot, --bench-render)\n"
           "      high: shadow map and anti-aliasing; medium: floor shadows and anti-aliasing;\n"
           "      low: floor shadows only; auto (the default): high on a graphics card,\n"
           "      low on a software rasteriser\n"
           "  pinfall --help\n";
}

namespace {

// The whole text must be one number: "1.5e3" gives 1500, while "5s" stops before the s and fails
// the test on `end`. std::from_chars does not depend on the locale, so the decimal point is a dot
// everywhere. It also reads "inf" and "nan", which the finite test turns away. The upper bound
// keeps the frame count worked out from the seconds far inside 64 bits.
bool ParseSeconds(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out) &&
           out >= 0.0 && out <= 1e7;
}

// The target is unsigned, so std::from_chars takes no minus sign, and a number above 64 bits comes
// back as an error instead of wrapping round. Empty text is an error too.
bool ParseSeed(const std::string& text, std::uint64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// A whole-number percentage, as --volume and --music take.
bool ParsePercent(const std::string& text, int& out) {
    // "-5" is read as a number and falls to the range test; "70.5" and "70%" stop after the 70 and
    // fail because text is left over.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0 && out <= 100;
}

// Splits at the first x: "1280x720" gives 1280 from the four characters before it and 720 from
// those after it. "800x" leaves an empty second half, which is an error, and "800x600x2" stops at
// the second x with text left over. A refused size may already have changed `width` or `height`,
// so callers must drop both on false.
bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    const char* begin = text.data();
    auto [wEnd, wEc] = std::from_chars(begin, begin + x, width);
    auto [hEnd, hEc] = std::from_chars(begin + x + 1, begin + text.size(), height);
    return wEc == std::errc() && hEc == std::errc() && wEnd == begin + x &&
           hEnd == begin + text.size() && width >= 16 && height >= 16 && width <= 8192 &&
           height <= 8192;
}

}  // namespace

bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& out,
                        std::string& error) {
    // Filled in place of `out`, so that an error halfway through cannot leave the caller with a
    // mixture of old and new settings.
    CommandLine c;
    // Set together with the mode, so in the checks after the loop it is true exactly when the mode
    // is Headless; those checks use whichever reads better.
    bool headless = false;
    // The value alone cannot tell whether the option was given: `--headless --volume 70` names the
    // default and must still be refused.
    bool volumeGiven = false;
    bool musicGiven = false;
    std::optional<Mode> mode;
    // Allows one mode for each run. Repeating the same flag is fine, but `--headless
    // --bench-render` fails at the second flag, which the message names. Window has no flag of its
    // own; it is what remains when `mode` stays empty.
    auto setMode = [&](Mode m, const std::string& flag) {
        if (mode && *mode != m) {
            error = flag + " cannot be combined with the other mode given";
            return false;
        }
        mode = m;
        return true;
    };
    // An option given twice keeps its last value: `--seed 3 --seed 8` leaves 8. Apart from --help,
    // the order of valid options makes no difference to the result.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves `i` onto it, so the loop does not read the value again
        // as a flag. `arg` stays bound to the flag itself, which keeps later messages right.
        // Anything starting with two dashes counts as the next flag: `--save --overlay` reports
        // that --save needs a value. One dash passes, so `--seconds -5` gets as far as
        // ParseSeconds and is refused there for its range.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = arg + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Sets the mode directly and returns, so help wins over a mode given earlier, and
            // neither the later arguments nor the combination checks are looked at. A bad argument
            // before it has already ended the parse.
            c.mode = Mode::Help;
            out = c;
            return true;
        } else if (arg == "--headless") {
            headless = true;
            if (!setMode(Mode::Headless, arg)) {
                return false;
            }
        } else if (arg == "--seconds") {
            // Needs no starting value, because it is read only after ParseSeconds has returned
            // true and so has written it.
            double s;
            if (!value(v)) {
                return false;
            }
            if (!ParseSeconds(v, s)) {
                error = "--seconds " + TextEcho::Named(v) +
                        " is not a number of seconds from 0 to 10000000";
                return false;
            }
            // Zero is a length like any other here: `--seconds 0` sets the optional, and the
            // checks below ask only whether it is set.
            c.seconds = s;
        } else if (arg == "--seed") {
            if (!value(v)) {
                return false;
            }
            if (!ParseSeed(v, c.seed)) {
                error = "--seed " + TextEcho::Named(v) +
                        " is not a whole number from 0 to 18446744073709551615";
                return false;
            }
        } else if (arg == "--input") {
            if (!value(v)) {
                return false;
            }
            c.inputPath = v;
        } else if (arg == "--scene") {
            if (!value(v)) {
                return false;
            }
            c.scenePath = v;
        } else if (arg == "--dump") {
            if (!value(v)) {
                return false;
            }
            c.dumpPath = v;
        } else if (arg == "--save") {
            if (!value(v)) {
                return false;
            }
            c.savePath = v;
        } else if (arg == "--record") {
            if (!value(v)) {
                return false;
            }
            c.recordPath = v;
        } else if (arg == "--autopilot") {
            c.autopilot = true;
        } else if (arg == "--soak") {
            c.soak = true;
        } else if (arg == "--report") {
            if (!value(v)) {
                return false;
            }
            c.reportPath = v;
        } else if (arg == "--plot") {
            if (!value(v)) {
                return false;
            }
            c.plotPath = v;
        } else if (arg == "--check-scene") {
            // The value is taken first, so a missing file name is reported before a clash of
            // modes. The same order holds for --screenshot.
            if (!value(v) || !setMode(Mode::CheckScene, arg)) {
                return false;
            }
            c.checkPath = v;
        } else if (arg == "--screenshot") {
            if (!value(v) || !setMode(Mode::Screenshot, arg)) {
                return false;
            }
            c.screenshotPath = v;
        } else if (arg == "--size") {
            if (!value(v)) {
                return false;
            }
            if (!ParseSize(v, c.width, c.height)) {
                error = "--size " + TextEcho::Named(v) +
                        " is not WIDTHxHEIGHT in pixels (16 to 8192 each)";
                return false;
            }
        } else if (arg == "--quality") {
            if (!value(v)) {
                return false;
            }
            // The name is kept as text, so this test is what limits `quality` to these four
            // spellings. Case counts: "High" is refused.
            if (v != "auto" && v != "high" && v != "medium" && v != "low") {
                error = "--quality '" + v + "' is not auto, high, medium or low";
                return false;
            }
            c.quality = v;
        } else if (arg == "--overlay") {
            c.overlay = true;
        } else if (arg == "--open-settings") {
            c.openSettings = true;
        } else if (arg == "--volume") {
            if (!value(v)) {
                return false;
            }
            if (!ParsePercent(v, c.volume)) {
                error = "--volume '" + v + "' is not a whole number from 0 to 100";
                return false;
            }
            volumeGiven = true;
        } else if (arg == "--music") {
            if (!value(v)) {
                return false;
            }
            if (!ParsePercent(v, c.music)) {
                error = "--music '" + v + "' is not a whole number from 0 to 100";
                return false;
            }
            musicGiven = true;
        } else if (arg == "--bench-render") {
            if (!setMode(Mode::BenchRender, arg)) {
                return false;
            }
        } else {
            // Flags are compared whole and there are no positional arguments, so `--seed=3` ends
            // here, and so does the stray word in `--overlay on`.
            error = "unknown argument " + TextEcho::Named(arg);
            return false;
        }
    }
    // From here on the mode is final. These checks wait until the loop is done because an option
    // may come before the flag that allows it, as in `--soak --autopilot --headless`.
    c.mode = mode.value_or(Mode::Window);
    // A recording replays for as long as it was played; anything else needs a length.
    if (c.mode == Mode::Headless && !c.seconds && (!c.inputPath || c.autopilot)) {
        // `--headless --input FILE` passes without a length, but whether that file holds any
        // frames is known only once it is read, so RunHeadless tests that again.
        error = "--headless needs --seconds S";
        return false;
    }
    if (c.inputPath && !headless && c.mode != Mode::Screenshot) {
        error = "--input works only with --headless or --screenshot";
        return false;
    }
    if (c.autopilot && c.mode != Mode::Headless && c.mode != Mode::Window) {
        error = "--autopilot works only with --headless or in the window";
        return false;
    }
    if (c.autopilot && c.inputPath) {
        error = "--autopilot plays by itself and cannot replay --input as well";
        return false;
    }
    // Both flags are needed: `--headless --soak` without --autopilot is refused, and so is --plot
    // with an autopilot in the window.
    if ((c.reportPath || c.plotPath || c.soak) && !(c.autopilot && headless)) {
        error = "--report, --plot and --soak work only with --headless --autopilot";
        return false;
    }
    if (c.dumpPath && !headless && c.mode != Mode::Window) {
        error = "--dump works only with --headless or in the window";
        return false;
    }
    // The second half matters because --autopilot is allowed in the window, where it passes the
    // mode test.
    if (c.recordPath && (c.mode != Mode::Window || c.autopilot)) {
        error = "--record works only in the window, played by a player (not --autopilot)";
        return false;
    }
    if (c.savePath && c.mode != Mode::Window && c.mode != Mode::Headless) {
        error = "--save works only in the window or with --headless";
        return false;
    }
    if (c.openSettings && c.mode != Mode::Screenshot) {
        error = "--open-settings works only with --screenshot";
        return false;
    }
    if (c.overlay && c.mode != Mode::Window && c.mode != Mode::Screenshot) {
        error = "--overlay works only in the window or with --screenshot";
        return false;
    }
    if (volumeGiven && c.mode != Mode::Window) {
        error = "--volume works only in the window (the other runs are silent)";
        return false;
    }
    if (musicGiven && c.mode != Mode::Window) {
        error = "--music works only in the window (the other runs are silent)";
        return false;
    }
    out = c;
    return true;
}

}  // namespace pinfall
