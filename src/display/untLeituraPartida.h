// What the display reads from the server before its first screen: the
// connection, the office's data, the server's date and the registered
// version; then, unless an update is made, the office's parameters. It runs apart from the window thread, which a
// silent network must never hold; the window applies what was read.
#pragma once

#include "untAtualizacao.h"
#include "untLayoutPainel.h"

#include <QDate>

#include <exception>
#include <optional>

class TDMClient;
class TDMServer;

struct TLeituraPartida
{
    bool Conectado = false;
    // Raised while connecting (the connection's own failure is shown already).
    std::exception_ptr ErroConexao;
    // The first failure once connected; the reads after it were left out.
    std::exception_ptr Erro;
    std::optional<QDate> DataServidor;
    TVersaoRegistrada Versao;
    // The office's terminals, which the screen is sized for (empty when
    // they could not be read: the screen then learns them from the calls).
    QList<TTerminalExibido> Terminais;
};

// Reads in order and stops at the first failure, which it keeps (never throws).
TLeituraPartida LeDadosDaPartida(TDMServer& p_Servidor, TDMClient& p_Cliente);

// Once no update is to be made: the office's parameters for the day. The
// failure, if any, is returned (never thrown).
std::exception_ptr LeParametrosDaPartida(TDMClient& p_Cliente, const QDate& p_DataServidor);
