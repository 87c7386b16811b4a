# Registers zelvo_unit_tests with ctest as ZELVO_UNIT_TEST_SHARDS GoogleTest
# shards; every test case runs in exactly one of them, and a failing shard's
# output names its failed cases. add_test runs the target through
# CMAKE_CROSSCOMPILING_EMULATOR.
set(ZELVO_UNIT_TEST_SHARDS 8 CACHE STRING "Number of shards the unit tests run in when cross-compiled")
math(EXPR zelvo_last_shard "${ZELVO_UNIT_TEST_SHARDS} - 1")
foreach(shard RANGE ${zelvo_last_shard})
  add_test(NAME zelvo_unit_tests_shard_${shard} COMMAND zelvo_unit_tests)
  set_tests_properties(zelvo_unit_tests_shard_${shard} PROPERTIES
    ENVIRONMENT "GTEST_TOTAL_SHARDS=${ZELVO_UNIT_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
endforeach()
