# Checks that the libraries' include paths keep the folders' dependencies one way: each case compiles a
# one-line file holding one #include with the include path of one library, and expects it to build or
# to fail. Run by ctest as: cmake -DCXX=... -DINCLUDES_DIR=... -DWORK_DIR=... -P include_rules.cmake
#
# library | header | outcome
set(cases
    "engine_core|engine/core/variant.h|builds"
    "engine_core|resources/hit_calc.h|fails"
    "engine_core|src/resources/hit_calc.h|fails"
    "rowguard_tile_world|tile_world/map_data.h|builds"
    "rowguard_tile_world|resources/hit_calc.h|fails"
    "rowguard_tile_world|services/rng.h|fails"
    "rowguard_resources|tile_world/grid_utils.h|builds"
    "rowguard_resources|resources/hit_calc.h|builds"
    "rowguard_resources|services/rng.h|builds"
    "rowguard_resources|interfaces/ability_target_interface.h|builds"
    "rowguard_resources|services/game_manager.h|fails"
    "rowguard_resources|scenes/characters/character.h|fails"
    "rowguard_services|services/game_manager.h|builds"
    "rowguard_services|scenes/characters/character.h|fails"
    "rowguard_characters|scenes/characters/character.h|builds"
    "rowguard_characters|scenes/managers/loot_manager.h|fails"
    "rowguard_characters|scenes/objects/loot_object.h|fails"
    "rowguard_objects|scenes/objects/loot_object.h|builds"
    "rowguard_objects|scenes/managers/text_manager.h|fails"
    "rowguard_managers|scenes/managers/text_manager.h|builds"
    "rowguard_managers|scenes/screens/ascension_screen.h|fails"
    "rowguard_screens|scenes/screens/ascension_screen.h|builds"
    "rowguard_screens|game_services.h|fails")

set(failures 0)
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 library)
    list(GET parts 1 header)
    list(GET parts 2 expected)
    file(STRINGS "${INCLUDES_DIR}/${library}.txt" dirs)
    set(flags)
    foreach(d IN LISTS dirs)
        if(NOT d STREQUAL "")
            list(APPEND flags "-I${d}")
        endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${library}_${header}" stem)
    set(probe "${WORK_DIR}/${stem}.cpp")
    file(WRITE "${probe}" "#include \"${header}\"\n")
    execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only ${flags} "${probe}"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(outcome builds)
    else()
        set(outcome fails)
    endif()
    if(NOT outcome STREQUAL expected)
        message(SEND_ERROR "${library}: #include \"${header}\" ${outcome}, expected it ${expected}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include rule(s) broken")
endif()
