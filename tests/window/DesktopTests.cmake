# Window-side tests of the desktop integration and of the run's building blocks. Included from
# tests/window/CMakeLists.txt, which finds xvfb-run and dbus-run-session. Tests that need a display
# run under xvfb-run, the taskbar test on a private session bus of its own.
set(QUORREL_WINDOW_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(quorrel_desktop_test name)
    add_executable(${name} ${QUORREL_WINDOW_TESTS_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARGN})
    quorrel_warnings(${name})
endfunction()

quorrel_desktop_test(TaskbarTest quorrel_desktop)
target_sources(TaskbarTest PRIVATE ${QUORREL_WINDOW_TESTS_DIR}/DockListener.h)
add_test(NAME desktop.TaskbarTest COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:TaskbarTest>)
# The same unit where no session bus can be reached.
add_test(NAME desktop.TaskbarTestWithoutBus
    COMMAND TaskbarTest callsBeforeInitialisationReturnFalse withoutSessionBusNothingIsShown)
set_tests_properties(desktop.TaskbarTestWithoutBus PROPERTIES
    ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorrel-bus")

quorrel_desktop_test(VistaAltFixTest quorrel_desktop)
add_test(NAME desktop.VistaAltFixTest COMMAND ${XVFB_RUN} -a $<TARGET_FILE:VistaAltFixTest>)

quorrel_desktop_test(QtDispatcherTest quorrel_app_run)
add_test(NAME desktop.QtDispatcherTest COMMAND QtDispatcherTest)

quorrel_desktop_test(SiteCookieBrowserTest quorrel_app_run quorrel_test_support Qt6::Widgets)
target_compile_definitions(SiteCookieBrowserTest PRIVATE QUORREL_SOURCE_DIR="${QUORREL_WINDOW_TESTS_DIR}/../..")
add_test(NAME desktop.SiteCookieBrowserTest COMMAND ${XVFB_RUN} -a $<TARGET_FILE:SiteCookieBrowserTest>)
# Qt WebEngine's sandbox cannot run as root, which the test machines are.
set_tests_properties(desktop.SiteCookieBrowserTest PROPERTIES
    ENVIRONMENT "QTWEBENGINE_DISABLE_SANDBOX=1" TIMEOUT 300)
