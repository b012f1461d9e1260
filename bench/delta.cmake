# The publisher's zstd forms of a package and the updater's rebuild from them (bench/delta-bench
# runs it beside zstd and bsdiff).
add_executable(delta_bench "${CMAKE_CURRENT_LIST_DIR}/delta_bench.cpp"
               "${PROJECT_SOURCE_DIR}/tools/publish/zstd_frames.cpp")
target_include_directories(delta_bench PRIVATE "${PROJECT_SOURCE_DIR}/src"
                           "${PROJECT_SOURCE_DIR}/tools")
target_link_libraries(delta_bench PRIVATE vuzure_update vuzure_release vuzure_zstd)
