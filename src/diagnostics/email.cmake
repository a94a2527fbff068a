# The support e-mail. The SMTP sender (no widgets) is a library of its own on
# Qt Core, libcurl and libzip; its status window and the message window's
# e-mail button live with the message window.

add_library(tavor_email STATIC ${CMAKE_CURRENT_LIST_DIR}/untEnviaEmail.cpp)
target_link_libraries(tavor_email PUBLIC tavor_core Qt6::Core CURL::libcurl PkgConfig::LIBZIP)
target_compile_options(tavor_email PRIVATE -Wall -Wextra)

target_sources(tavor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ufrmStatusEnvioEmail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/untMensagemSuporte.cpp)
target_link_libraries(tavor_core PUBLIC tavor_email)
