/*
 * Carries a run from the command line to the exit code of the process. Both forms of main() end in
 * run(), which checks the request before it touches SDL, then nests the render server, the audio
 * server and the scene tree in blocks, so that the tree goes first and SDL last. loop() takes
 * input, steps and draws on that tree and counts into summary_, which run() also fills and
 * describe() puts into words. The hooks are called in a fixed order, seed, store and tree, and all
 * come before the first scene is made.
 */
#include "engine/app/app.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/app/sdl_input_translator.h"
#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/os/display.h"
#include "engine/random/global_rng.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"

namespace engine {

int App::main(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the name of the program, not an option.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return main(args);
}

int App::main(const std::vector<std::string>& args) {
    std::string error;
    const std::optional<CommandLine> cl = CommandLine::parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "rowguard: %s\n%s", error.c_str(), CommandLine::usage().c_str());
        return EXIT_CODE_USAGE;
    }
    return run(*cl);
}

std::string App::describe(const Summary& s) {
    std::string text =
        std::string(TITLE) + " ran " + std::to_string(s.frames) + (s.frames == 1 ? " frame" : " frames");
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " (%.1f s)", s.seconds);
    text += seconds;
    text += s.headless ? " headless" : " in a window";
    text += s.scene.empty() ? ", no scene" : ", scene " + s.scene;
    if (!s.screenshot.empty()) text += ", screenshot " + s.screenshot;
    return text;
}

int App::run(const CommandLine& cl) {
    // Cleared first, so that a run that stops early does not show the figures of the run before
    // it.
    summary_ = Summary{};
    if (cl.help) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return EXIT_CODE_OK;
    }
    summary_.scene = cl.scene.empty() ? default_scene_ : cl.scene;
    // Checked before SDL starts, so a mistyped path costs no window. An empty path passes and
    // gives a run without a scene.
    if (!summary_.scene.empty() && !SceneRegistry::get_singleton().has_scene(summary_.scene)) {
        std::fprintf(stderr, "Unknown scene: %s\n", summary_.scene.c_str());
        return EXIT_CODE_USAGE;
    }

    if (cl.headless) {
        // Before SDL_Init: never a window and never a sound device.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "rowguard: could not start SDL: %s\n", SDL_GetError());
        return EXIT_CODE_ERROR;
    }
    // No sound device is not fatal: the audio server then runs silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) push_warning(std::string("No audio: ") + SDL_GetError());

    // Declared outside the block because the exit code must outlive the server and everything
    // built on it.
    int code = EXIT_CODE_OK;
    {
        RenderServer server;
        RenderOptions options;
        if (cl.headless) {
            options = RenderOptions::offscreen_canvas();
        } else {
            // A small desktop gets a smaller window rather than one that runs off its edges.
            const Vector2i size =
                Display::fit_window_size({WINDOW_WIDTH, WINDOW_HEIGHT}, Display::usable_desktop_size());
            options.window_width = size.x;
            options.window_height = size.y;
            options.title = TITLE;
            options.resizable = true;
        }
        if (server.init(options) != OK) {
            std::fprintf(stderr, "rowguard: could not open the %s\n",
                         cl.headless ? "off-screen canvas" : "window");
            SDL_Quit();
            return EXIT_CODE_ERROR;
        }
        // Asked of the server rather than of the command line; from here on the window setup, the
        // silent audio and the frame pacing follow what was really opened.
        summary_.headless = server.is_headless();
        if (!server.is_headless()) {
            Display::attach(server.get_window(), server.get_sdl_renderer());
            Display::set_vsync_mode(Display::VSYNC_ENABLED);
        }
        {
            AudioServer::Options audio_options;
            audio_options.silent = summary_.headless;
            AudioServer audio(audio_options);
            if (cl.seed && seed_hook_) seed_hook_(*cl.seed);
            // Cosmetic randomness (particles, sound variants) repeats too when the run is meant to.
            std::optional<ScopedGlobalRng> cosmetic;
            // With --seed 7 the generator gets 7, with --fixed-fps 60 alone it gets DEFAULT_SEED,
            // and with neither it is left as it is. Being declared before the tree, it also
            // outlives the tree.
            if (cl.seed || cl.fixed_fps > 0) cosmetic.emplace(cl.seed.value_or(DEFAULT_SEED));
            if (store_hook_) store_hook_(cl.store);
            {
                SceneTree tree;
                tree.set_render(&server);
                tree.set_audio(&audio);
                if (tree_hook_) tree_hook_(tree);
                // The tree hook has run by now, so the first scene finds whatever the hook set up.
                if (!summary_.scene.empty() && tree.change_scene(summary_.scene) != OK) {
                    std::fprintf(stderr, "Unknown scene: %s\n", summary_.scene.c_str());
                    code = EXIT_CODE_USAGE;
                } else {
                    code = loop(cl, tree);
                }
            }
        }
        // Taken after the tree and the audio are gone but before the server shuts down, since the
        // server still has to supply the picture. A run refused for its scene has nothing to save.
        if (code != EXIT_CODE_USAGE && !cl.screenshot.empty()) {
            if (server.save_screenshot(cl.screenshot) == OK) {
                summary_.screenshot = cl.screenshot;
            } else {
                std::fprintf(stderr, "rowguard: could not write the screenshot %s\n", cl.screenshot.c_str());
                // Replaces the exit code the loop gave, so a script notices the lost file even
                // when the game itself ended well.
                code = EXIT_CODE_ERROR;
            }
        }
        Display::detach();
        server.shutdown();
    }
    SDL_Quit();
    // A run bounded by the command line reports what it did; a player's session ends quietly.
    const bool report = cl.frames.has_value() || cl.seconds.has_value() || cl.verbose;
    if (code != EXIT_CODE_USAGE && report) std::printf("%s\n", describe(summary_).c_str());
    return code;
}

int App::loop(const CommandLine& cl, SceneTree& tree) {
    RenderServer& server = *RenderServer::get_singleton();
    CanvasRenderer renderer;
    SdlInputTranslator translator;
    const double frequency = double(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    auto draw = [&] {
        server.begin_frame();
        renderer.render(tree, server);
        server.end_frame();
    };

    int code = EXIT_CODE_OK;
    while (true) {
        // Tested before any work, so --frames 0 leaves without a step. The optional keeps that 0
        // apart from no limit at all.
        if (cl.frames && summary_.frames >= *cl.frames) break;
        // The allowance keeps "--seconds 5 --fixed-fps 60" at exactly 300 frames.
        if (cl.seconds && summary_.seconds >= *cl.seconds - 1e-9) break;

        const Vector2i output = server.get_output_size();
        translator.set_viewport(server.get_viewport());
        translator.set_output_size(output.x, output.y);
        // One result gathers all the events of this frame; the next frame starts with an empty
        // one.
        SdlInputTranslator::Result input;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // A window shown again, exposed or resized is drawn again even when its frame is unchanged.
            if (event.type == SDL_WINDOWEVENT) server.invalidate_output();
            translator.translate(event, input);
        }
        for (InputEventPtr& e : input.events)
            tree.push_input(std::move(e));
        // The input of this frame has reached the tree already, but the frame is neither stepped,
        // drawn nor counted, and the exit code stays EXIT_CODE_OK.
        if (input.close_requested || input.quit) {
            tree.notify_close_request();
            break;
        }

        const uint64_t now = SDL_GetPerformanceCounter();
        double delta = cl.fixed_fps > 0 ? 1.0 / cl.fixed_fps : double(now - last) / frequency;
        // After a stall of two seconds the tree steps by 0.25 s only. The limited value is also
        // what summary_.seconds adds up, so --seconds can take longer by the clock on the wall.
        if (delta > MAX_FRAME_DELTA) delta = MAX_FRAME_DELTA;
        last = now;

        tree.step(delta);
        ++summary_.frames;
        summary_.seconds += delta;
        draw();
        // Read after draw(), so the frame in which the tree asks to quit is still shown and
        // counted.
        if (tree.is_quit_requested()) {
            code = tree.get_exit_code();
            break;
        }

        // A window waits for its next frame instead of drawing again at once.
        const int pace = Display::frame_pace();
        if (!server.is_headless() && pace > 0) {
            const double spent = double(SDL_GetPerformanceCounter() - now) / frequency;
            const double wait = 1.0 / pace - spent;
            // At a pace of 60 with 10 ms spent, about 6.67 ms remain and the cast cuts that to a
            // delay of 6 ms. Rounding down keeps the requested delay within the frame's share.
            if (wait > 0.0) SDL_Delay(uint32_t(wait * 1000.0));
        }
    }
    // A screenshot always shows a drawn frame, even after --frames 0.
    if (summary_.frames == 0 && !cl.screenshot.empty()) draw();
    return code;
}

} // namespace engine
