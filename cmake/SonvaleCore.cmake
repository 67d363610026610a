# sonvale_core: everything with logic. QtCore only (plus the file-format libraries);
# no QtGui, no QtQuick, so every piece of it is tested without a window.
set(SONVALE_CORE_DIRS model managers platform zip tags browser viewers nowplaying tageditor)
set(_core_sources)
foreach(dir IN LISTS SONVALE_CORE_DIRS)
    file(GLOB _found CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND _core_sources ${_found})
endforeach()

# Compiled once, into a shared library that the application, the tools and the ~75
# test programs load (each of them linking the whole core again cost most of a clean
# build), and into an archive for the tool that must load QtCore alone.
add_library(sonvale_core_objects OBJECT ${_core_sources})
set_target_properties(sonvale_core_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(sonvale_core_objects PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sonvale_core_objects PUBLIC
    Qt6::Core Qt6::Concurrent PkgConfig::TAGLIB PkgConfig::LIBZIP nlohmann_json::nlohmann_json ZLIB::ZLIB PkgConfig::ICU)
# The Qt and standard headers most of its sources include, parsed once.
target_precompile_headers(sonvale_core_objects PRIVATE
    <QObject> <QString> <QStringList> <QByteArray> <QList> <QHash> <QPointer> <QThreadPool>
    <optional> <functional> <memory> <algorithm> <vector>)
add_library(sonvale_core SHARED)
target_link_libraries(sonvale_core PUBLIC sonvale_core_objects)
# Without the resources below: what links it needs none of them (bench/list).
add_library(sonvale_core_static STATIC)
target_link_libraries(sonvale_core_static PUBLIC sonvale_core_objects)

# Texts and small data tables the core looks up at run time.
file(GLOB _core_tables CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources/l10n/*.json ${CMAKE_SOURCE_DIR}/resources/data/*
    ${CMAKE_SOURCE_DIR}/resources/images/*.svg ${CMAKE_SOURCE_DIR}/resources/images/*.png
    ${CMAKE_SOURCE_DIR}/resources/symbols/*.svg)
qt_add_resources(sonvale_core sonvale_core_tables
    PREFIX /
    BASE ${CMAKE_SOURCE_DIR}/resources
    FILES ${_core_tables})

# sonvale_platform: the Linux implementations of the platform interfaces that need
# more than QtCore (audio output, D-Bus services, image codecs).
file(GLOB _platform_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/qt/*.cpp ${CMAKE_SOURCE_DIR}/platform/qt/*.h)
add_library(sonvale_platform SHARED ${_platform_sources})
target_link_libraries(sonvale_platform PUBLIC sonvale_core Qt6::Gui Qt6::Multimedia Qt6::DBus)

# Modules loaded on first use (OptionalModule), so that the libraries of HEIF decoding
# and of text recognition are not loaded, nor their relocations done, at every start.
set(SONVALE_MODULE_DIR ${CMAKE_BINARY_DIR}/modules)
add_library(sonvale_heif MODULE platform/qt/modules/HeifModule.cpp)
target_link_libraries(sonvale_heif PRIVATE Qt6::Gui PkgConfig::LIBHEIF)
add_library(sonvale_textrecognition MODULE platform/qt/modules/TextRecognitionModule.cpp)
target_link_libraries(sonvale_textrecognition PRIVATE Qt6::Gui PkgConfig::TESSERACT PkgConfig::ZBAR)
add_library(sonvale_pdftext MODULE platform/qt/modules/PdfTextModule.cpp)
target_link_libraries(sonvale_pdftext PRIVATE Qt6::Pdf)
# Tesseract's own OpenMP threads are held to the worker's one (TextRecognitionModule.cpp).
find_package(OpenMP COMPONENTS CXX)
if(OpenMP_CXX_FOUND)
    target_link_libraries(sonvale_textrecognition PRIVATE OpenMP::OpenMP_CXX)
endif()
foreach(module sonvale_heif sonvale_textrecognition sonvale_pdftext)
    target_include_directories(${module} PRIVATE ${CMAKE_SOURCE_DIR})
    set_target_properties(${module} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${SONVALE_MODULE_DIR} PREFIX "lib")
endforeach()
add_dependencies(sonvale_platform sonvale_heif sonvale_textrecognition sonvale_pdftext)
target_compile_definitions(sonvale_platform PRIVATE SONVALE_MODULE_DIR="${SONVALE_MODULE_DIR}")

# The MPRIS 2 adaptors, generated from the interface XML; MprisService is their parent.
set(_mpris_xml ${CMAKE_SOURCE_DIR}/platform/qt/dbus)
qt_add_dbus_adaptor(_mpris_adaptors ${_mpris_xml}/org.mpris.MediaPlayer2.xml
    platform/qt/MprisService.h MprisService mprisrootadaptor MprisRootAdaptor)
qt_add_dbus_adaptor(_mpris_adaptors ${_mpris_xml}/org.mpris.MediaPlayer2.Player.xml
    platform/qt/MprisService.h MprisService mprisplayeradaptor MprisPlayerAdaptor)
target_sources(sonvale_platform PRIVATE ${_mpris_adaptors})
target_include_directories(sonvale_platform PRIVATE ${CMAKE_CURRENT_BINARY_DIR})

include(cmake/Attributions.cmake)
