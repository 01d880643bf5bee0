# One build configuration for every target of the project: the warnings
# every library and program is built with.
add_library(qx_build_options INTERFACE)
target_compile_options(qx_build_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wshadow=local -Wno-missing-field-initializers>)

# The shared client layers (core, orderdesk) also narrow no number silently
# and build every QString from an explicit encoding. Linked PRIVATE: the
# code that includes their headers keeps its own configuration.
add_library(qx_strict_options INTERFACE)
target_compile_options(qx_strict_options INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-Wconversion>)
target_compile_definitions(qx_strict_options INTERFACE QT_NO_CAST_FROM_ASCII)
