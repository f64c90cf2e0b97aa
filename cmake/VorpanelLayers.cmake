# The libraries form layers (docs/HACKING.md): app, cli -> console -> tools -> console/logic,
# archive, devicelink, datafile, lang -> platform. The top-level CMakeLists.txt adds the
# folders lowest layer first, and every library links only what is already defined, so a link
# that points up, or a folder added out of order, stops the configure step instead of quietly
# dropping a library.

# vorpanel_link(target PUBLIC|PRIVATE dep...): target_link_libraries that first checks that
# each of the project's own libraries (vorpanel_*) named is already defined.
function(vorpanel_link target scope)
    foreach(dep IN LISTS ARGN)
        if(dep MATCHES "^vorpanel_" AND NOT TARGET ${dep})
            message(FATAL_ERROR "${target} links ${dep}, which is not defined yet: either the "
                "link points up the layers or ${dep}'s folder is added after ${target}'s "
                "(see the folder order in the top-level CMakeLists.txt)")
        endif()
    endforeach()
    target_link_libraries(${target} ${scope} ${ARGN})
endfunction()
