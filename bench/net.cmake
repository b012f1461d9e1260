# The download benchmark (bench/net-bench runs it beside curl against pyftpdlib and vsftpd).
add_executable(net_bench "${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp")
target_link_libraries(net_bench PRIVATE vuzure_net)
