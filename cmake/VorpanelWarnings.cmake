# Warnings for the project's own targets only (not for third-party headers).
function(vorpanel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
