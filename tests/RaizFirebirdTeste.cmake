# Called as a script, like cmake/MakeFirebirdRoot.cmake (-DSOURCE, -DTARGET):
# the project's Firebird root for the tests, whose client library never turns
# to a server of this machine. By default a local database the embedded engine
# cannot open is tried again through the "Loopback" provider on
# localhost:3050, the machine's own service (a login with the tests'
# credentials there); the tests must not reach it.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/MakeFirebirdRoot.cmake)
file(APPEND "${TARGET}/firebird.conf" "Providers = Remote, Engine12\n")
