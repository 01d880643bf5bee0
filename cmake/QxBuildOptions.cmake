# One build configuration for every target of the project: the warnings
# every library and program is built with.
add_library(qx_build_options INTERFACE)
target_compile_options(qx_build_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wshadow=local -Wno-missing-field-initializers>)
