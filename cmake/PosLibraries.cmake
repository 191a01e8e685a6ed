# The till's libraries: one static library per subsystem for its logic, each
# linking only the libraries below it. Every one is recorded, so the build
# can link each alone (tools/structure) and check what it links (top level).
#
#   pos_core_library(<name> [BELOW <lower libraries>...])
function(pos_core_library name)
  cmake_parse_arguments(ARG "" "" "BELOW" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(ARG_BELOW)
    target_link_libraries(${name} PUBLIC ${ARG_BELOW})
  endif()
  set_property(GLOBAL APPEND PROPERTY POS_CORE_LIBRARIES ${name})
  pos_batch_sources(${name})
endfunction()

# The forms libraries: one static library per subsystem's forms/ folder, the
# only libraries with widgets. They sit above the whole core, one over the
# other (platform < shell < devices < payment < screen forms), each linking
# only the core libraries and the forms libraries below it that it names.
# Recorded like the core ones, so tools/structure links each alone.
#
#   pos_forms_library(<name> [BELOW <lower libraries>...])
function(pos_forms_library name)
  cmake_parse_arguments(ARG "" "" "BELOW" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_BELOW})
  set_property(GLOBAL APPEND PROPERTY POS_FORMS_LIBRARIES ${name})
  pos_batch_sources(${name})
endfunction()

# Compiles a target's sources in batches when the build asks for it
# (POS_UNITY_BUILD); cmake/PosUnity.cmake makes the batches once every
# source is known.
function(pos_batch_sources target)
  if(POS_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A batch includes its sources, so to the compiler a class of a source
    # with a member or base from that source's unnamed namespace looks like
    # one in a header, which it warns about; in a source it is right.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    set_property(GLOBAL APPEND PROPERTY POS_BATCHED_TARGETS ${target})
  endif()
endfunction()
