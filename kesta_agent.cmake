# What both agent daemons link: the shared start-up, main-loop steps and
# stop (kesta_agent.cpp), and the host-data library with every module library
# linked whole, so each module's entries are there for the start-up to call.

# The module libraries, in the order a reader meets them; one that does not
# exist yet is skipped.
set(KESTA_AGENT_MODULE_LIBS kesta_transports vqxNic vqxHost vqxIde vqxSe vqxScsi entityMIB vqxFca bb)

add_library(kesta_agent OBJECT ${CMAKE_CURRENT_LIST_DIR}/kesta_agent.cpp)
target_include_directories(kesta_agent PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kesta_agent PUBLIC kestacommon kesta_transports kesta_base netsnmp::agent
                      Threads::Threads)

# kesta_link_agent(<executable>)
function(kesta_link_agent exe)
  set(libs kestacommon)
  foreach(lib IN LISTS KESTA_AGENT_MODULE_LIBS)
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  # Module libraries link each other normally too, so "whole" is given as
  # linker flags around their archives rather than as a link feature.
  set(whole "-Wl,--whole-archive")
  foreach(lib IN LISTS libs)
    list(APPEND whole "$<TARGET_FILE:${lib}>")
  endforeach()
  list(APPEND whole "-Wl,--no-whole-archive")
  target_link_libraries(${exe} PRIVATE kesta_agent ${whole} ${libs} kesta_base netsnmp::agent
                        Threads::Threads)
endfunction()
