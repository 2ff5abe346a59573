# What the window offers to assistive technology. Included from tests/window/CMakeLists.txt, which
# defines quorrel_window_test and finds xvfb-run and dbus-run-session.

# In-process, through QAccessible, and the keyboard path that gives a role to a column. On a private
# session bus whose accessibility bus the test starts, with Qt's bridge to it switched on.
quorrel_window_test(quorrel_accessibility_tests ${CMAKE_CURRENT_LIST_DIR}/AccessibilityTest.cpp
    LAUNCHER ${DBUS_RUN_SESSION} --)
target_link_libraries(quorrel_accessibility_tests PRIVATE Qt6::DBus)
set_property(TEST quorrel_accessibility_tests APPEND PROPERTY ENVIRONMENT QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)

# From outside, as a screen reader reads it: the real program on the accessibility bus (AT-SPI) of a
# private session bus. Debian's python3-pyatspi belongs to the system's interpreter, which need not be
# the first python3 on the PATH.
find_program(QUORREL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QUORREL_SYSTEM_PYTHON3)
    set(QUORREL_SYSTEM_PYTHON3 ${Python3_EXECUTABLE})
endif()
add_test(NAME window.AtspiNames
    COMMAND ${DBUS_RUN_SESSION} -- ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
            ${QUORREL_SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/atspi_names.py
            $<TARGET_FILE:quorrel> ${QUORREL_REFDB_FILE})
set_tests_properties(window.AtspiNames PROPERTIES TIMEOUT 120)
