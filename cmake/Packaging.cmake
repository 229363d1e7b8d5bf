# What `cmake --install` puts where, and the Debian package made from the
# same tree by CPack (scripts/package.sh): the package holds exactly what the
# install rules install.

set(QCWS_MAINTAINER "晴川超声工作站 maintainers <maintainers@users.noreply.c-seed-dcd5b83f.example>"
    CACHE STRING "The package's maintainer: a name and an e-mail address")
set(QCWS_PACKAGE_RELEASE 1 CACHE STRING "The Debian release of this version's package")
string(TIMESTAMP QCWS_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QCWS_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(resources ${CMAKE_CURRENT_SOURCE_DIR}/src/resources)
set(staged ${CMAKE_CURRENT_BINARY_DIR}/install-files)

install(TARGETS qcws RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The menu entry, its icon in every usual size and the AppStream entry.
install(FILES ${resources}/desktop/qcws.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${resources}/icon/qcws.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_pngs)
foreach(size ${icon_sizes})
    list(APPEND icon_pngs ${staged}/icons/${size}x${size}/qcws.png)
    install(FILES ${staged}/icons/${size}x${size}/qcws.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:qcws_icon_pngs> ${staged}/icons ${icon_sizes}
    DEPENDS qcws_icon_pngs ${resources}/icon/qcws.svg
    COMMENT "Drawing the icon's PNG sizes")
configure_file(${resources}/desktop/qcws.metainfo.xml.in ${staged}/qcws.metainfo.xml @ONLY)
install(FILES ${staged}/qcws.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${resources}/help/pics/screen-login.png DESTINATION ${CMAKE_INSTALL_DATADIR}/qcws/screenshots
        RENAME main-window.png)

# The compiled help of each layout, as the program restores it beside its
# working files.
foreach(layout small large)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/src/settings/help/${layout}.chm
            DESTINATION ${CMAKE_INSTALL_DATADIR}/qcws/help/${layout} RENAME 晴川超声工作站使用帮助.chm)
endforeach()

# The manual page, the copyright and the changelog, compressed as Debian
# wants them.
configure_file(${resources}/package/changelog.in ${staged}/changelog.Debian @ONLY)
configure_file(${resources}/package/qcws.1.in ${staged}/qcws.1 @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${staged}/changelog.Debian.gz ${staged}/qcws.1.gz
    COMMAND ${GZIP} -9nc ${staged}/changelog.Debian > ${staged}/changelog.Debian.gz
    COMMAND ${GZIP} -9nc ${staged}/qcws.1 > ${staged}/qcws.1.gz
    DEPENDS ${staged}/changelog.Debian ${staged}/qcws.1
    COMMENT "Compressing the changelog and the manual page")
add_custom_target(qcws_install_files ALL DEPENDS ${icon_pngs} ${staged}/changelog.Debian.gz ${staged}/qcws.1.gz)
install(FILES ${staged}/qcws.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${resources}/package/copyright ${staged}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qcws)
set(CPACK_PACKAGE_VENDOR "晴川超声工作站")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QCWS_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reporting workstation for an ultrasound examination room")
set(CPACK_PACKAGE_DESCRIPTION "The sonographer logs in, types the patient's particulars, takes stills
from the ultrasound machine's video, composes the findings and the
conclusion from built-in or personal templates, prints the one-page report
(16K or A4) or exports it as a JPEG picture. Every examination is filed in a
database browsed by year and month, searched and exported to a spreadsheet.
The user interface is in Simplified Chinese (晴川超声工作站).")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QCWS_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QCWS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not tell: the SVG icon's image plugin and the video's
# GStreamer elements are loaded at run time, libgsf when the first
# spreadsheet is written, libpq when a department database is first opened.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, libgsf-1-114, libpq5")
# Chinese typed through the desktop's input method, and faces for the report.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6 | ibus, fonts-noto-cjk | fonts-arphic-uming, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
