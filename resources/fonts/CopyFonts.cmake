# Copies the font files that fonts.json names into the bundle, and the mapping beside them.
#   cmake -DMAPPING=fonts.json -DOUT=bundle -DRECORD=font-files.txt -P CopyFonts.cmake
# A missing source font stops the build with the package to install (scripts/install-deps.sh installs them
# all). The record lists the files copied, so a file dropped from the mapping leaves the bundle too.
cmake_minimum_required(VERSION 3.25)
foreach(var MAPPING OUT RECORD)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "CopyFonts: ${var} is not set")
    endif()
endforeach()

file(READ ${MAPPING} mapping)
string(JSON count ERROR_VARIABLE error LENGTH "${mapping}" fonts)
if(error)
    message(FATAL_ERROR "CopyFonts: ${MAPPING}: no \"fonts\" list: ${error}")
endif()
file(MAKE_DIRECTORY ${OUT})
set(copied "")
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON name GET "${mapping}" fonts ${i} name)
        string(JSON target ERROR_VARIABLE no_file GET "${mapping}" fonts ${i} file)
        if(no_file)
            continue() # an installed system font: nothing to copy
        endif()
        string(JSON source GET "${mapping}" fonts ${i} source)
        string(JSON package ERROR_VARIABLE no_package GET "${mapping}" fonts ${i} package)
        # The app registers only "ttf" and "otf" files whose path holds a "-"; names are plain file names.
        if(NOT target MATCHES "^[A-Za-z0-9_]+-[A-Za-z0-9_-]*\\.(ttf|otf)$")
            message(FATAL_ERROR "CopyFonts: \"${name}\": file \"${target}\" must be a plain name with a \"-\", "
                                "ending in .ttf or .otf")
        endif()
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "CopyFonts: \"${name}\": ${source} is missing; install the package "
                                "${package} (scripts/install-deps.sh)")
        endif()
        file(COPY_FILE ${source} ${OUT}/${target} ONLY_IF_DIFFERENT)
        list(APPEND copied ${target})
    endforeach()
endif()
file(COPY_FILE ${MAPPING} ${OUT}/fonts.json ONLY_IF_DIFFERENT)

# Files of the previous run that the mapping no longer names.
if(EXISTS ${RECORD})
    file(STRINGS ${RECORD} previous)
    foreach(old IN LISTS previous)
        if(NOT old IN_LIST copied AND old MATCHES "^[A-Za-z0-9_]+-[A-Za-z0-9_-]*\\.(ttf|otf)$")
            file(REMOVE ${OUT}/${old})
        endif()
    endforeach()
endif()
list(REMOVE_DUPLICATES copied)
string(REPLACE ";" "\n" lines "${copied}")
file(WRITE ${RECORD}.tmp "${lines}\n")
file(RENAME ${RECORD}.tmp ${RECORD})
