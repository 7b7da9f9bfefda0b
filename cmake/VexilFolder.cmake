# vexil_folder(name deps...): src/<name>/ and its subfolders become the static library vexil_<name>.
# A folder without sources yet becomes an INTERFACE library, so the chain of dependencies stays
# complete while subsystems arrive one by one. Sources are globbed so that adding a file needs no
# edit here.
set(VEXIL_TOP_LIBRARY "" CACHE INTERNAL "")
set(VEXIL_FOLDERS "" CACHE INTERNAL "")
function(vexil_folder name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
    set(target vexil_${name})
    set(deps ${ARGN})
    # A missing dependency folder is still a target (INTERFACE), so linking it is always valid.
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_link_libraries(${target} PUBLIC vexil_flags ${deps})
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE vexil_flags ${deps})
    endif()
    set(VEXIL_TOP_LIBRARY ${target} CACHE INTERNAL "")
    set(VEXIL_FOLDERS ${VEXIL_FOLDERS} ${name} CACHE INTERNAL "")
endfunction()
