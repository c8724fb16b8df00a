# The scripts of this folder linked into prumer.js, in one list: the target
# each goes with, where emscripten places it (before its own code, outside the
# module's factory or inside it, or after it), and the script. The platform's
# imports go with the platform library, so that whatever links it (the unit
# tests too) gets them; the rest make prumer.js the command and the embedding.
set(prumer_module_scripts
  prumer_platform pre-js         host_imports.js
  prumer          extern-pre-js  shebang.js
  prumer          extern-pre-js  host_contract.js
  prumer          pre-js         run_program.js
  prumer_javascript pre-js       run_program.js
  prumer          extern-post-js create_prumer.js
  prumer          extern-post-js node_host.js)

set(prumer_scripts_left ${prumer_module_scripts})
while(prumer_scripts_left)
  list(POP_FRONT prumer_scripts_left prumer_script_target prumer_script_placement prumer_script)
  set(prumer_script ${CMAKE_CURRENT_LIST_DIR}/${prumer_script})
  get_target_property(prumer_script_target_type ${prumer_script_target} TYPE)
  if(prumer_script_target_type STREQUAL "EXECUTABLE")
    target_link_options(${prumer_script_target} PRIVATE "SHELL:--${prumer_script_placement} ${prumer_script}")
    set_property(TARGET ${prumer_script_target} APPEND PROPERTY LINK_DEPENDS ${prumer_script})
  else()
    target_link_options(${prumer_script_target} INTERFACE "SHELL:--${prumer_script_placement} ${prumer_script}")
    set_property(TARGET ${prumer_script_target} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${prumer_script})
  endif()
endwhile()
