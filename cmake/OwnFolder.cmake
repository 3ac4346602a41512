# cmake -DFOLDER=<path> -P OwnFolder.cmake: makes FOLDER when it is missing, without group or other
# write whatever the umask (the program removes a killed run's copies only from a folder other users
# may not write). An existing folder keeps its mode.
if(NOT IS_DIRECTORY "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
  execute_process(COMMAND chmod go-w "${FOLDER}" COMMAND_ERROR_IS_FATAL ANY)
endif()
