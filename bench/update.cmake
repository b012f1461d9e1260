# The update run's benchmark (bench/update-bench runs it beside curl and cp).
add_executable(update_bench "${CMAKE_CURRENT_LIST_DIR}/update_bench.cpp")
target_link_libraries(update_bench PRIVATE vuzure_update)
target_include_directories(update_bench PRIVATE "${PROJECT_SOURCE_DIR}/src")
