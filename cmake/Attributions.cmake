# The attributions screen's records, collected at build time from the installed
# packages' copyright files and the common licences they refer to. The build fails,
# naming the component, when one of those files is missing; it runs again when one
# of them changes (a package upgrade).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_attributions_dir ${CMAKE_BINARY_DIR}/generated/attributions)
set(_attributions_json ${_attributions_dir}/licenses.json)
add_custom_command(
    OUTPUT ${_attributions_json}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/attributions.py
            --out ${_attributions_json} --depfile ${_attributions_dir}/licenses.d
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/attributions.py
    DEPFILE ${_attributions_dir}/licenses.d
    COMMENT "Collecting the licence texts of the shipped components"
    VERBATIM)
qt_add_resources(sonvale_core sonvale_attributions
    PREFIX /attributions
    BASE ${_attributions_dir}
    FILES ${_attributions_json})
