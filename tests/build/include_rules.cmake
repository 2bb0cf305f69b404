# Checks that the game's folders are layers. Two checks, run by ctest:
#  1. the libraries' include paths keep the folders' dependencies one way: each case compiles a one-line
#     file holding one #include with the include path of one library, and expects it to build or to fail
#     (with -DCXX=... -DINCLUDES_DIR=... -DWORK_DIR=...);
#  2. no two folders of SOURCE_DIR/src include each other, directly or round a longer circle: every
#     quoted #include that names a file of src/ is an arrow from the including file's folder to that
#     file's folder, and a circle of arrows is reported with an include for each of its steps (with
#     -DSOURCE_DIR=...). The compile probes cannot see this for headers, which build only where they
#     are included.
#   cmake [-DCXX=... -DINCLUDES_DIR=... -DWORK_DIR=...] -DSOURCE_DIR=... -P include_rules.cmake

cmake_minimum_required(VERSION 3.20)
set(failures 0)

# --- 1. the libraries' include paths --------------------------------------------------------------------
# library | header | outcome
set(cases
    "engine_core|engine/core/variant.h|builds"
    "engine_core|resources/hit_calc.h|fails"
    "engine_core|src/resources/hit_calc.h|fails"
    "rowguard_tile_world|tile_world/map_data.h|builds"
    "rowguard_tile_world|resources/hit_calc.h|fails"
    "rowguard_tile_world|resources/rng.h|fails"
    "rowguard_resources|tile_world/grid_utils.h|builds"
    "rowguard_resources|resources/hit_calc.h|builds"
    "rowguard_resources|resources/rng.h|builds"
    "rowguard_resources|resources/ability_request.h|builds"
    "rowguard_resources|interfaces/loot_interface.h|fails"
    "rowguard_resources|services/game_manager.h|fails"
    "rowguard_resources|scenes/characters/character.h|fails"
    "rowguard_interfaces|interfaces/battle_director_interface.h|builds"
    "rowguard_interfaces|services/game_manager.h|fails"
    "rowguard_services|services/game_manager.h|builds"
    "rowguard_services|scenes/characters/character.h|fails"
    "rowguard_services|scenes/characters/ability_manager.h|fails"
    "rowguard_characters|scenes/characters/character.h|builds"
    "rowguard_characters|scenes/characters/ability_manager.h|builds"
    "rowguard_characters|scenes/managers/loot_manager.h|fails"
    "rowguard_characters|scenes/objects/loot_object.h|fails"
    "rowguard_objects|scenes/objects/loot_object.h|builds"
    "rowguard_objects|scenes/managers/text_manager.h|fails"
    "rowguard_objects|scenes/screens/battle_stage.h|fails"
    "rowguard_managers|scenes/managers/text_manager.h|builds"
    "rowguard_managers|scenes/screens/ascension_screen.h|fails"
    "rowguard_screens|scenes/screens/ascension_screen.h|builds"
    "rowguard_screens|scenes/screens/battle_stage.h|builds"
    "rowguard_screens|game_services.h|fails")

if(DEFINED INCLUDES_DIR)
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
endif()

# --- 2. circles between the folders of src/ -------------------------------------------------------------
if(DEFINED SOURCE_DIR)
    get_filename_component(src "${SOURCE_DIR}/src" ABSOLUTE)
    file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
    list(SORT files)
    set(folders)
    foreach(f IN LISTS files)
        get_filename_component(from "${f}" DIRECTORY)
        if(from STREQUAL "")
            set(from ".")
        endif()
        string(MAKE_C_IDENTIFIER "${from}" from_id)
        list(APPEND folders "${from}")
        file(STRINGS "${src}/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" header "${line}")
            if(NOT EXISTS "${src}/${header}")
                continue() # the engine's, the build's own, or a file beside the includer
            endif()
            get_filename_component(to "${header}" DIRECTORY)
            if(to STREQUAL "")
                set(to ".")
            endif()
            if(to STREQUAL from)
                continue()
            endif()
            string(MAKE_C_IDENTIFIER "${to}" to_id)
            if(NOT DEFINED "why_${from_id}__${to_id}")
                set("why_${from_id}__${to_id}" "src/${f} includes \"${header}\"")
                list(APPEND "out_${from_id}" "${to}")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES folders)

    # What each folder reaches along the arrows; two folders that reach each other stand on one circle.
    foreach(f IN LISTS folders)
        string(MAKE_C_IDENTIFIER "${f}" id)
        set(seen)
        set(queue ${out_${id}})
        while(queue)
            list(POP_FRONT queue t)
            if(t IN_LIST seen)
                continue()
            endif()
            list(APPEND seen "${t}")
            string(MAKE_C_IDENTIFIER "${t}" t_id)
            list(APPEND queue ${out_${t_id}})
        endwhile()
        set("reach_${id}" ${seen})
    endforeach()

    # Each group of folders that reach one another is reported once, with one circle through it: from its
    # first folder along arrows inside the group until a folder comes again.
    set(grouped)
    foreach(start IN LISTS folders)
        string(MAKE_C_IDENTIFIER "${start}" start_id)
        if(start IN_LIST grouped OR NOT start IN_LIST "reach_${start_id}")
            continue()
        endif()
        set(group)
        foreach(f IN LISTS "reach_${start_id}")
            string(MAKE_C_IDENTIFIER "${f}" id)
            if(start IN_LIST "reach_${id}")
                list(APPEND group "${f}")
            endif()
        endforeach()
        list(APPEND grouped ${group})
        set(path "${start}")
        set(here "${start}")
        while(TRUE)
            string(MAKE_C_IDENTIFIER "${here}" id)
            foreach(t IN LISTS "out_${id}")
                if(t IN_LIST group)
                    set(next "${t}")
                    break()
                endif()
            endforeach()
            list(FIND path "${next}" at)
            if(at GREATER_EQUAL 0)
                list(SUBLIST path ${at} -1 circle)
                break()
            endif()
            list(APPEND path "${next}")
            set(here "${next}")
        endwhile()
        list(GET circle 0 first)
        set(text "a circle between folders: ${circle};${first}")
        string(REPLACE ";" " -> " text "${text}")
        list(LENGTH group size)
        list(LENGTH circle n)
        if(size GREATER n)
            string(REPLACE ";" ", " members "${group}")
            string(APPEND text " (one of the circles among ${members})")
        endif()
        math(EXPR last "${n} - 1")
        foreach(i RANGE ${last})
            math(EXPR j "(${i} + 1) % ${n}")
            list(GET circle ${i} a)
            list(GET circle ${j} b)
            string(MAKE_C_IDENTIFIER "${a}" a_id)
            string(MAKE_C_IDENTIFIER "${b}" b_id)
            string(APPEND text "\n    ${why_${a_id}__${b_id}}")
        endforeach()
        message(SEND_ERROR "${text}")
        math(EXPR failures "${failures} + 1")
    endforeach()
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include rule(s) broken")
endif()
