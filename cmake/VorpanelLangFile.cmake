# vorpanel_lang_file_beside(target)
# Copies data/lang.ini beside a program of the build tree, where the program looks for it
# first, so every built program runs from the build tree as it does when installed. The copy
# follows every change of the source file, not only a relink of the program.
function(vorpanel_lang_file_beside target)
    set(source ${PROJECT_SOURCE_DIR}/data/lang.ini)
    if(NOT EXISTS ${source})
        return()
    endif()
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
        set(folder ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    add_custom_command(OUTPUT ${folder}/lang.ini
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${folder}/lang.ini
        DEPENDS ${source}
        COMMENT "lang.ini beside ${target}")
    add_custom_target(${target}_lang_file DEPENDS ${folder}/lang.ini)
    add_dependencies(${target} ${target}_lang_file)
endfunction()
