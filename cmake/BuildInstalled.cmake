# Run by cpack before it installs the project into its staging folder (CPACK_INSTALL_SCRIPTS):
# builds the targets the installation copies, so that a package is never made from a build
# tree that lacks them. A failed build stops cpack.
execute_process(COMMAND ${CPACK_SONIMER_BUILD_INSTALLED} COMMAND_ERROR_IS_FATAL ANY)
