# The first agent daemon: its start-up and main loop at the top level, the
# shared agent pieces and every module library from kesta_agent.cmake.
add_executable(kestahelper kestahelper.cpp)
kesta_link_agent(kestahelper)
