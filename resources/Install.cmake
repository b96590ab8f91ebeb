# Desktop integration installed with the program: the desktop entry, the
# MIME type of FXT files and the icons of both in the hicolor theme. The
# program writes the same per user at every start (XdgRegistration), then
# pointing at the program that runs.
set(GLOSSMERE_ICONS ${CMAKE_CURRENT_LIST_DIR}/icons)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/glossmere.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/glossmere-fxt.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

foreach(size 16 32 48 64 128 256)
    set(suffix "-${size}")
    if(size EQUAL 48)
        set(suffix "")
    endif()
    install(FILES ${GLOSSMERE_ICONS}/app-icon${suffix}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME glossmere.png)
    install(FILES ${GLOSSMERE_ICONS}/document-icon${suffix}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes
            RENAME application-x-fxt.png)
endforeach()
install(FILES ${GLOSSMERE_ICONS}/app-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME glossmere.svg)
install(FILES ${GLOSSMERE_ICONS}/document-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-fxt.svg)
