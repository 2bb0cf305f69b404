/*
 * Checks and resolves the services handed to a screen, reporting each gap as a connection fault
 * under the name given in `where`.
 */
#include "scenes/screens/screen_services.h"

#include "resources/connection_faults.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "services/audio_manager.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {

bool ScreenServices::require(unsigned needs, std::string_view where) const {
    struct Check {
        Need need;
        bool present;
        const char* what;
    };
    const Check checks[] = {
        {GAME, game.is_valid(), "game state"},     {AUDIO, audio.is_valid(), "sound service"},
        {STEAM, steam.is_valid(), "store client"}, {FADE, fade.is_valid(), "screen fade"},
        {FILES, files.is_valid(), "save service"}, {TEXTS, translations != nullptr, "translations"},
    };
    bool all = true;
    // The loop goes on after a fault, so one call reports every gap. With GAME and AUDIO needed
    // and both absent, two faults are logged and false returned; an absent service whose bit isn't
    // in `needs` is passed over.
    for (const Check& check : checks) {
        if ((needs & check.need) == 0 || check.present) continue;
        ConnectionFaults::missing(check.what, where);
        all = false;
    }
    return all;
}

RecordLoader* ScreenServices::records_for(std::string_view where) const {
    return RecordLoader::required(records.get(), where);
}

engine::TranslationServer& ScreenServices::translations_for(std::string_view where) const {
    return texts_or_fault(translations, where);
}

} // namespace game
