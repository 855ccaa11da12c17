# The application icon, compiled into the user-interface library as :/icons/sonimer-N.png,
# and installed where desktops look for it.
set(SONIMER_ICON_FILES)
foreach(size 16 24 32 48 64 128 256)
    list(APPEND SONIMER_ICON_FILES app/icons/sonimer-${size}.png)
    install(FILES app/icons/sonimer-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sonimer.png)
endforeach()
install(FILES app/icons/sonimer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
qt_add_resources(sonimer_ui sonimer_icons PREFIX "/icons" BASE app/icons FILES ${SONIMER_ICON_FILES})
