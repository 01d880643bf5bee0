# One build configuration for every target of the project: the warnings
# every library and program is built with.
option(QX_WERROR "Treat compiler warnings as errors (CI builds with it)" OFF)

# A target, or a folder (the property is inherited from the directory), that
# sets QX_RELAXED_WARNINGS keeps the common warnings but not the strict ones.
define_property(TARGET PROPERTY QX_RELAXED_WARNINGS INHERITED
  BRIEF_DOCS "Build without -Wconversion and QT_NO_CAST_FROM_ASCII"
  FULL_DOCS "Set on the folders of the test suites, benchmarks and fuzz targets.")
set(qx_strict $<NOT:$<BOOL:$<TARGET_PROPERTY:QX_RELAXED_WARNINGS>>>)

add_library(qx_build_options INTERFACE)
target_compile_options(qx_build_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wshadow=local -Wno-missing-field-initializers>
  # No number is narrowed silently and every QString is built from an
  # explicit encoding.
  $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,${qx_strict}>:-Wconversion>
  $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${QX_WERROR}>>:-Werror>)
target_compile_definitions(qx_build_options INTERFACE $<${qx_strict}:QT_NO_CAST_FROM_ASCII>)
unset(qx_strict)
