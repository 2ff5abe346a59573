# The window's building blocks of a run: the hand-over of the worker's steps to the window's thread
# and the hidden browser that fetches the site's cookie. Included from app/CMakeLists.txt.
find_package(OpenSSL REQUIRED)
add_library(quorrel_app_run STATIC
    ${CMAKE_CURRENT_LIST_DIR}/QtDispatcher.cpp ${CMAKE_CURRENT_LIST_DIR}/QtDispatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/SiteCookieBrowser.cpp ${CMAKE_CURRENT_LIST_DIR}/SiteCookieBrowser.h)
target_include_directories(quorrel_app_run PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorrel_app_run
    PUBLIC quorrel_engine Qt6::Core Qt6::Network Qt6::WebEngineCore
    PRIVATE OpenSSL::Crypto)
quorrel_warnings(quorrel_app_run)
