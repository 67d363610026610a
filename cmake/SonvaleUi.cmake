# sonvale_ui: the application's QML module "Sonvale" (screens, layout only) with the
# few C++ pieces that need QtQuick (image provider, the window's set-up).
set(SONVALE_UI_DIRS app managers browser viewers nowplaying tageditor)
set(_qml_files)
set(_ui_sources)
foreach(dir IN LISTS SONVALE_UI_DIRS)
    file(GLOB _found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*.qml)
    list(APPEND _qml_files ${_found})
endforeach()
file(GLOB _ui_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/ui/*.cpp ${CMAKE_SOURCE_DIR}/app/ui/*.h)


# The core's classes are declared to QML in app/ui/QmlTypes.h; the type registrar reads
# their properties from the core's metatypes (moc's own output, no QtQml in the core).
qt_extract_metatypes(sonvale_core_objects)

qt_add_library(sonvale_ui STATIC)
qt_add_qml_module(sonvale_ui
    URI Sonvale
    VERSION 1.0
    # Where the base types of its items and models (QQuickItem, QAbstractItemModel) are.
    DEPENDENCIES QtQuick
    QML_FILES ${_qml_files}
    SOURCES ${_ui_sources}
)
# The generated registration includes the declaring headers by their bare names.
target_include_directories(sonvale_ui PRIVATE ${CMAKE_SOURCE_DIR}/app/ui)
# Shaders of our own effects, compiled for every graphics API.
qt_add_shaders(sonvale_ui "sonvale_ui_shaders"
    PREFIX "/"
    FILES nowplaying/shaders/marquee.frag
)
# Build cost: the headers that qmlcachegen's output (one source per QML file) and the
# module's own sources include, parsed once.
set(SONVALE_QML_PCH_HEADERS <QtQml/qqmlprivate.h> <QtQml/qqmlengine.h> <QtQml/qqmlcomponent.h>
    <QtQml/qqmlcontext.h> <QtQml/qjsvalue.h> <QtQml/qjsprimitivevalue.h> <QtCore/qvariant.h>
    <QtCore/qurl.h> <QtCore/qdatetime.h> <QtQuick/qquickitem.h>)
target_precompile_headers(sonvale_ui PRIVATE ${SONVALE_QML_PCH_HEADERS})
target_precompile_headers(blocksmith PRIVATE ${SONVALE_QML_PCH_HEADERS})
# End of build cost.

target_include_directories(sonvale_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sonvale_ui PUBLIC
    sonvale_core sonvale_platform blocksmith blocksmithplugin
    Qt6::Quick Qt6::QuickControls2 Qt6::Qml)
# The accessibility interface of items (app/ui/AccessibleItemStates.cpp) extends Qt
# Quick's own.
target_link_libraries(sonvale_ui PRIVATE Qt6::QuickPrivate)

qt_add_executable(sonvale app/main.cpp)
target_link_libraries(sonvale PRIVATE sonvale_ui sonvale_uiplugin)
set_target_properties(sonvale PROPERTIES OUTPUT_NAME sonvale)
