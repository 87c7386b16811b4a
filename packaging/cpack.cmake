# The Debian package of zelvo_configure, built by `cpack` from the install
# rules (scripts/package drives it).
set(CPACK_GENERATOR DEB)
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
# Depends comes from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# python3 runs the NIC synchronisation script and the QXDPDK modules;
# ethtool answers the PTP hardware-timestamping probe. Both are optional:
# Socket mode without PTP needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, ethtool")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
