# The application icon, compiled into the user-interface library as :/icons/sonimer-N.png.
set(SONIMER_ICON_SIZES 16 24 32 48 64 128 256)
list(TRANSFORM SONIMER_ICON_SIZES REPLACE "(.+)" "app/icons/sonimer-\\1.png" OUTPUT_VARIABLE SONIMER_ICON_FILES)
qt_add_resources(sonimer_gui sonimer_icons
    PREFIX "/icons"
    BASE app/icons
    FILES ${SONIMER_ICON_FILES})
install(FILES app/icons/sonimer.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES app/icons/sonimer-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME sonimer.png)
endforeach()
