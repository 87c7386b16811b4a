# The Debian and RPM packages of zelvo_configure, built by `cpack` from the
# install rules (scripts/package drives it). Both hold the same statically
# linked programs; the .rpm leaves out the Debian-only documents
# (cpack-per-generator.cmake).
set(CPACK_GENERATOR DEB RPM)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpack-per-generator.cmake)
set(CPACK_PACKAGE_NAME ${ZELVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nostrel")
set(CPACK_PACKAGE_CONTACT "${ZELVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure the NORQ network service")
set(CPACK_PACKAGE_DESCRIPTION
"zelvo_configure prepares the configuration of the NORQ network service, in
Socket mode or in DPDK mode through the QXDPDK kernel-bypass package.

Run without arguments it is a console wizard: the mode, the NICs reserved
for DPDK, the logical CPU cores for the service and for DPDK chosen on a map
of the host's sockets and cores, and the PTP domain, interface and
timestamping. It saves the answers, rewrites norqconfig.xml from the
service's template, hands the kernel-bypass settings to QXDPDK and restarts
the service or reboots the host. With -c it applies a saved configuration
file without asking anything.

zelvo_preview shows, without root rights and without writing anything, the
diff that applying a saved file would make to norqconfig.xml and whether
the file's cores, NICs and PTP interface exist on this host.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the binary links (dpkg-shlibdeps): none
# for the statically linked release build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# python3 runs the NIC synchronisation script and the QXDPDK modules;
# ethtool answers the PTP hardware-timestamping probe. Both are optional:
# Socket mode without PTP needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, ethtool")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The RPM (the Red Hat family: RHEL, Rocky, Alma; built with rpmbuild).
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-Proprietary")
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_SUMMARY "Configure the NORQ network service")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_COMPRESSION_TYPE xz)
# rpmbuild would require rtld(GNU_HASH), the dynamic loader, of a static
# program; python3 and ethtool are optional (see Recommends above).
set(CPACK_RPM_PACKAGE_AUTOREQPROV no)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/sbin /usr/share/man /usr/share/man/man8)
# No /usr/lib/.build-id links and no post-install processing (rpmbuild
# would strip the programs again): the .rpm holds the .deb's very programs.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none
%define __os_install_post %{nil}
%define packager ${ZELVO_PACKAGE_MAINTAINER}")
set(CPACK_RPM_USER_FILELIST
    "%license ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZELVO_PACKAGE_NAME}/THIRD_PARTY_NOTICES")
configure_file(${CMAKE_SOURCE_DIR}/packaging/rpm-changelog.in ${zelvo_packaging_out}/rpm-changelog @ONLY)
set(CPACK_RPM_CHANGELOG_FILE ${zelvo_packaging_out}/rpm-changelog)

include(CPack)
