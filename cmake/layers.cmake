# The layers of src/: each folder is a static library whose headers are found only through an
# include root of its own, layers/NAME in the build tree, which holds a link NAME to the folder.
# A layer's files are compiled with its own root and the roots of the layers it uses, each of
# which must be declared before it; any other layer's header is not found. So an include can
# only point down the order, and a layer sees only what it names.

set_property(GLOBAL PROPERTY VANTREL_LAYERS "")

# vantrel_layer(NAME [SOURCES file...] [USES layer...]): the library vantrel_NAME of the
# folder being read; without sources, headers only.
function(vantrel_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;USES")
  get_property(below GLOBAL PROPERTY VANTREL_LAYERS)
  set(uses "")
  foreach(used IN LISTS layer_USES)
    if(NOT used IN_LIST below)
      message(FATAL_ERROR "layer ${name} uses ${used}, which is not a layer below it")
    endif()
    list(APPEND uses vantrel_${used})
  endforeach()
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  if(layer_SOURCES)
    add_library(vantrel_${name} STATIC ${layer_SOURCES})
    target_include_directories(vantrel_${name} PUBLIC ${root})
    target_link_libraries(vantrel_${name} PRIVATE ${uses})
  elseif(uses)
    message(FATAL_ERROR "layer ${name}: a layer of headers only uses no other")
  else()
    add_library(vantrel_${name} INTERFACE)
    target_include_directories(vantrel_${name} INTERFACE ${root})
  endif()
  set_property(GLOBAL PROPERTY VANTREL_USES_${name} ${uses})
  set_property(GLOBAL APPEND PROPERTY VANTREL_LAYERS ${name})
endfunction()

# vantrel_layer_view(TARGET LAYER): TARGET's sources are compiled as files of LAYER (they find
# its headers and those of the layers it uses) and TARGET links with it.
function(vantrel_layer_view target layer)
  get_property(uses GLOBAL PROPERTY VANTREL_USES_${layer})
  target_link_libraries(${target} PRIVATE vantrel_${layer} ${uses})
endfunction()
