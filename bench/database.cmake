# The database step's benchmark (bench/database-bench runs it beside awk and isql-fb).
add_executable(database_bench "${CMAKE_CURRENT_LIST_DIR}/database_bench.cpp")
target_link_libraries(database_bench PRIVATE vuzure_database)
