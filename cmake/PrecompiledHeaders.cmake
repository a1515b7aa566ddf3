# Precompiled headers: the standard, Qt and GoogleTest headers that nearly every file includes are
# parsed once per build instead of once per file. GCC takes a precompiled header only into a
# compile with the same options and at least the same macros, so each set is compiled by a target
# of its own, built like the targets that reuse it:
#   kelvane_pch_qt_core     the src/ targets on Qt Core (platform, desktop backends, language, app)
#   kelvane_pch_qt_widgets  the src/ targets on Qt Widgets (components, main window, the program)
#   kelvane_pch_tests       every test program (tests/CMakeLists.txt builds each on GoogleTest and
#                           Qt Widgets alike)
# Off by default under a compiler launcher: ccache caches no compile that uses one (unless told
# to be sloppy about it), and its cache is faster still. -DKELVANE_PCH=OFF also shows a file that
# forgot an #include.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(pchDefault OFF)
else()
  set(pchDefault ON)
endif()
option(KELVANE_PCH "Precompile the headers that most files include" ${pchDefault})

# kelvane_add_precompiled_headers(NAME LIBS libs... HEADERS headers...): the target
# kelvane_pch_NAME, which compiles HEADERS as a target linking LIBS (and the common settings) does.
function(kelvane_add_precompiled_headers name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  if(NOT KELVANE_PCH)
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/kelvane_pch_${name}.cpp
       CONTENT "// Carries the precompiled headers of kelvane_pch_${name}.\n")
  add_library(kelvane_pch_${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/kelvane_pch_${name}.cpp)
  target_link_libraries(kelvane_pch_${name} PRIVATE ${ARG_LIBS} kelvane_defaults)
  target_precompile_headers(kelvane_pch_${name} PRIVATE ${ARG_HEADERS})
endfunction()

# kelvane_use_precompiled_headers(TARGET NAME): TARGET reuses kelvane_pch_NAME. TARGET must link
# what that set links; a compile that cannot take it fails (-Winvalid-pch is an error here).
function(kelvane_use_precompiled_headers target name)
  if(KELVANE_PCH)
    target_precompile_headers(${target} REUSE_FROM kelvane_pch_${name})
  endif()
endfunction()

# The standard headers that most of our files include.
set(KELVANE_PCH_STANDARD_HEADERS
    <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional> <stdexcept>
    <string> <string_view> <system_error> <utility> <vector>)
kelvane_add_precompiled_headers(qt_core LIBS Qt6::Core
  HEADERS ${KELVANE_PCH_STANDARD_HEADERS} <QByteArray> <QCoreApplication> <QObject> <QString> <QStringList>)
kelvane_add_precompiled_headers(qt_widgets LIBS Qt6::Widgets
  HEADERS ${KELVANE_PCH_STANDARD_HEADERS} <QApplication> <QCheckBox> <QComboBox> <QIcon> <QImage> <QLabel>
          <QMenu> <QPainter> <QPlainTextEdit> <QPointer> <QSpinBox> <QString> <QTimer> <QToolButton> <QWidget>)
