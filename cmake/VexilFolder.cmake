# vexil_folder(name deps... [QT_DEPS qtdeps...]): src/<name>/ and its subfolders become the static
# library vexil_<name>. A folder without sources yet becomes an INTERFACE library, so the chain of
# dependencies stays complete while subsystems arrive one by one. Sources are globbed so that adding
# a file needs no edit here.
#
# With QT_DEPS the folder is split at link level: its *_qt.* files and its controls/ subfolder (the
# control adaptors, Qt widgets by nature) become vexil_<name>_qt, which
# links vexil_<name> and the Qt dependencies, and vexil_<name> itself links no Qt at all.
#
# The Qt files of every library (those tests/check-layers.sh lets include Qt: *_qt.*, windows frm*,
# the control adaptors, the main window and its menus) compile with one precompiled header of Qt's
# widgets, made once for the first of them and reused by the rest: parsing Qt's headers took a third
# of each such file's time. The Qt-free files skip it, so an engine never sees a Qt name it did not
# include (and the layers check forbids it to include one).
set(VEXIL_TOP_LIBRARY "" CACHE INTERNAL "")
set(VEXIL_QT_PCH_TARGET "" CACHE INTERNAL "")
function(vexil_qt_precompiled_header target sources)
    set(qt_sources ${sources})
    list(FILTER qt_sources INCLUDE REGEX "(_qt\\.cpp|/[fF]rm[^/]*\\.cpp|/controls/[^/]*\\.cpp|/src/mainwindow/.*\\.cpp)$")
    if(NOT qt_sources)
        return()
    endif()
    set(plain_sources ${sources})
    list(REMOVE_ITEM plain_sources ${qt_sources})
    if(plain_sources)
        set_source_files_properties(${plain_sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(VEXIL_QT_PCH_TARGET)
        target_precompile_headers(${target} REUSE_FROM ${VEXIL_QT_PCH_TARGET})
    else()
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/precompiled_qt.h)
        set(VEXIL_QT_PCH_TARGET ${target} CACHE INTERNAL "")
    endif()
endfunction()

set(VEXIL_FOLDERS "" CACHE INTERNAL "")
function(vexil_folder name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "QT_DEPS")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
    set(target vexil_${name})
    set(deps ${arg_UNPARSED_ARGUMENTS})
    if(arg_QT_DEPS)
        set(qt_files ${sources} ${headers})
        list(FILTER qt_files INCLUDE REGEX "(_qt\\.(cpp|h)|/controls/[^/]*\\.(cpp|h))$")
        list(FILTER sources EXCLUDE REGEX "(_qt\\.cpp|/controls/[^/]*\\.cpp)$")
        list(FILTER headers EXCLUDE REGEX "(_qt\\.h|/controls/[^/]*\\.h)$")
    endif()
    # A missing dependency folder is still a target (INTERFACE), so linking it is always valid.
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_link_libraries(${target} PUBLIC vexil_flags ${deps})
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE vexil_flags ${deps})
    endif()
    if(arg_QT_DEPS)
        add_library(${target}_qt STATIC ${qt_files})
        target_link_libraries(${target}_qt PUBLIC ${target} ${arg_QT_DEPS})
        set(target ${target}_qt)
        set(sources ${qt_files})
    endif()
    if(sources)
        vexil_qt_precompiled_header(${target} "${sources}")
    endif()
    set(VEXIL_TOP_LIBRARY ${target} CACHE INTERNAL "")
    set(VEXIL_FOLDERS ${VEXIL_FOLDERS} ${name} CACHE INTERNAL "")
endfunction()
