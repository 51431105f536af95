# The first agent daemon: start-up and main loop at the top level, the
# host-data library and every module library linked whole, so a module's
# entry replaces the weak stand-in of kestahelper_modules.cpp.
add_executable(kestahelper kestahelper.cpp kestahelper_modules.cpp)
target_include_directories(kestahelper PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set(KESTAHELPER_LIBS kestacommon)
foreach(lib IN ITEMS kesta_transports vqxNic vqxHost vqxIde vqxSe vqxScsi entityMIB vqxFca bb)
  if(TARGET ${lib})
    list(APPEND KESTAHELPER_LIBS ${lib})
  endif()
endforeach()
# Module libraries link each other normally too, so "whole" is given as
# linker flags around their archives rather than as a link feature.
set(KESTAHELPER_WHOLE "-Wl,--whole-archive")
foreach(lib IN LISTS KESTAHELPER_LIBS)
  list(APPEND KESTAHELPER_WHOLE "$<TARGET_FILE:${lib}>")
endforeach()
list(APPEND KESTAHELPER_WHOLE "-Wl,--no-whole-archive")
target_link_libraries(kestahelper PRIVATE ${KESTAHELPER_WHOLE} ${KESTAHELPER_LIBS})
target_link_libraries(kestahelper PRIVATE kesta_base netsnmp::agent Threads::Threads)
