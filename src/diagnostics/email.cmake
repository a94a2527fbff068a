# The support e-mail. The SMTP sender (no widgets) is a library of its own on
# Qt Core, libcurl and libzip; its status window and the support message's
# body and files live with the message window, whose e-mail button uses them.

add_library(tavor_email STATIC ${CMAKE_CURRENT_LIST_DIR}/untEnviaEmail.cpp)
target_link_libraries(tavor_email PUBLIC tavor_diagnostico tavor_plataforma Qt6::Core CURL::libcurl
                      PkgConfig::LIBZIP)
target_compile_options(tavor_email PRIVATE -Wall -Wextra)

target_sources(tavor_janelas PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ufrmStatusEnvioEmail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/untMensagemSuporte.cpp)
target_link_libraries(tavor_janelas PUBLIC tavor_email)
