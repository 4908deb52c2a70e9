# tavik_library(NAME DIR dir DEPS ... [NO_UNITY]): one static library per folder. Sources are globbed so
# that adding a file never needs an edit here; a folder with no sources yet is an interface library.
#
# With TAVIK_UNITY the sources are compiled a batch at a time, so every name a .cpp file keeps to itself (in
# its anonymous namespace, `static`, or a namespace-scope `constexpr`) must be unique within its library: name
# it after what the file is about (`kHUDMargin`, not `kMargin`; `hiddenVungleHelper()`, not `hidden()`), and
# share a constant that several files use through a header instead of copying it. A file may #define only
# what it #undefs again. NO_UNITY compiles a library file by file.
function(tavik_library name)
    cmake_parse_arguments(ARG "NO_UNITY" "DIR" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.c)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        if(ARG_NO_UNITY)
            set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVIK_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY TAVIK_DIR_${name} ${ARG_DIR})
endfunction()
