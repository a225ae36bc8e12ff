// The source of test_precompiled_header, the target that compiles the unit
// tests' precompiled header (tests/support/CMakeLists.txt); it has nothing of its own.
