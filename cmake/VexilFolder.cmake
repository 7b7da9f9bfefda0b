# vexil_folder(name deps... [QT_DEPS qtdeps...]): src/<name>/ and its subfolders become the static
# library vexil_<name>. A folder without sources yet becomes an INTERFACE library, so the chain of
# dependencies stays complete while subsystems arrive one by one. Sources are globbed so that adding
# a file needs no edit here.
#
# With QT_DEPS the folder is split at link level: its *_qt.* files and its controls/ subfolder (the
# control adaptors, Qt widgets by nature) become vexil_<name>_qt, which
# links vexil_<name> and the Qt dependencies, and vexil_<name> itself links no Qt at all.
set(VEXIL_TOP_LIBRARY "" CACHE INTERNAL "")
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
    endif()
    set(VEXIL_TOP_LIBRARY ${target} CACHE INTERNAL "")
    set(VEXIL_FOLDERS ${VEXIL_FOLDERS} ${name} CACHE INTERNAL "")
endfunction()
