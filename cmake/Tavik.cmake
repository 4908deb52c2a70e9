# tavik_library(NAME DIR dir DEPS ... [NO_UNITY]): one static library per folder. Sources are globbed so
# that adding a file never needs an edit here; a folder with no sources yet is an interface library.
#
# With TAVIK_UNITY the sources are compiled a batch at a time, so every name a .cpp file keeps to itself (in
# its anonymous namespace, `static`, or a namespace-scope `constexpr`) must be unique within its library: name
# it after what the file is about (`kHUDMargin`, not `kMargin`; `hiddenVungleHelper()`, not `hidden()`), and
# share a constant that several files use through a header instead of copying it. A file may #define only
# what it #undefs again. NO_UNITY compiles a library file by file.
#
# The batch files are written here rather than by CMake's own unity build, whose batches include each source
# by its absolute path: a batch then differs in every checkout and ccache (with base_dir set, see
# scripts/test.sh) can share nothing between worktrees or with a clean clone. Ours include by the path relative
# to the batch, so a batch reads the same in every checkout.
set(TAVIK_UNITY_BATCH_SIZE 8)
function(tavik_unity_batches name out_var)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${name})
    set(batches)
    set(content)
    set(count 0)
    set(index 0)
    foreach(source IN LISTS ARGN)
        file(RELATIVE_PATH relative ${dir} ${source})
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR count "${count} + 1")
        if(count EQUAL TAVIK_UNITY_BATCH_SIZE)
            file(CONFIGURE OUTPUT ${dir}/batch_${index}.cxx CONTENT "${content}" @ONLY)
            list(APPEND batches ${dir}/batch_${index}.cxx)
            math(EXPR index "${index} + 1")
            set(content)
            set(count 0)
        endif()
    endforeach()
    if(count GREATER 0)
        file(CONFIGURE OUTPUT ${dir}/batch_${index}.cxx CONTENT "${content}" @ONLY)
        list(APPEND batches ${dir}/batch_${index}.cxx)
    endif()
    set(${out_var} ${batches} PARENT_SCOPE)
endfunction()

function(tavik_library name)
    cmake_parse_arguments(ARG "NO_UNITY" "DIR" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.c)
    if(sources)
        set(compiled ${sources})
        if(TAVIK_UNITY AND NOT ARG_NO_UNITY)
            list(FILTER sources INCLUDE REGEX "\\.cpp$")
            set(c_sources ${compiled})
            list(FILTER c_sources INCLUDE REGEX "\\.c$")
            tavik_unity_batches(${name} batches ${sources})
            # The sources stay in the target, not compiled, so that they still show as the library's files.
            set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
            set(compiled ${batches} ${c_sources} ${sources})
        endif()
        add_library(${name} STATIC ${compiled})
        if(TAVIK_FUZZ)
            target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
        endif()
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVIK_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY TAVIK_DIR_${name} ${ARG_DIR})
endfunction()
